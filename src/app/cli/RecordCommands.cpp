// RecordCommands
