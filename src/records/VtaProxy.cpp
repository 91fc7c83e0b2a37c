// VtaProxy
