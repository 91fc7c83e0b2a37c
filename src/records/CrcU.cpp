// CrcU
