#pragma once
// The "security" verbs:
//   security show: a JSON object with "level", "users" (login, name, rights,
//   group) and "groups" (name, default_rights, remove_rights), read from the
//   installation's SECDATA.DAT and database. Passwords are never shown.
//   A damaged SECDATA.DAT (its integrity value does not match) is reported
//   with exit 1, never shown as the level it would fall back to.
//   security secdata SOURCE OUT: writes a SECDATA.DAT from its readable source
//   (lines "level=N", "password1=..".."password3=..", "tagslocked=true|false";
//   "#" starts a comment; a password left empty is not set); needs no
//   installation. OUT is replaced as a whole under its lock: when anything
//   fails, the old OUT stays as it was. A SOURCE that is no UTF-8 text file, a
//   password with a character the code page lacks or longer than
//   UserU::kMaxPasswordLength code-page characters, and an OUT that is a
//   folder exit with 2.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> SecurityCommands();

}  // namespace cli
