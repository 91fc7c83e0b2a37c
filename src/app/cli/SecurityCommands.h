#pragma once
// The "security" verbs:
//   security show: a JSON object with "level", "users" (login, name, rights,
//   group) and "groups" (name, default_rights, remove_rights), read from the
//   installation's SECDATA.DAT and database. Passwords are never shown.
//   security secdata SOURCE OUT: writes a SECDATA.DAT from its readable source
//   (lines "level=N", "password1=..".."password3=..", "tagslocked=true|false";
//   "#" starts a comment; a password left empty is not set); needs no
//   installation.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> SecurityCommands();

}  // namespace cli
