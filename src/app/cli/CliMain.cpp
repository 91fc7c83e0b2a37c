// CliMain
