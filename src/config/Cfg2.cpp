// Cfg2
