// VtaRec
