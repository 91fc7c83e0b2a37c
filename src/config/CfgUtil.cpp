// CfgUtil
