// Cfg1
