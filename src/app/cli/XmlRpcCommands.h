#pragma once
// The XML-RPC verbs: calls to a service, and the exact texts of the client.
//
// xmlrpc call [--proxy H:P] URL METHOD [ARG...]: calls METHOD at the http URL
//   and prints the result as JSON. A fault: "Fault CODE: TEXT" on standard
//   error (for the HTTP Error fault, the reason on the next line), exit 1.
//   Ctrl-C stops a blocked call: "Operation Canceled", exit 1.
// xmlrpc encode METHOD [ARG...]: the methodCall text the client would post.
// xmlrpc decode FILE|-: a methodResponse as {"fault": BOOL, "value": VALUE};
//   not a document (or not UTF-8): exit 2.
//
// ARGs and printed values are JSON: numbers with ".", "e" or "E" are doubles
// (printed with 17 significant digits), other numbers 32-bit integers, a
// date-time is {"$dateTime":"yyyymmddThh:nn:ss"}, an empty value is null. A
// bad ARG (or one that cannot be sent, such as null): exit 2.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> XmlRpcCommands();

}  // namespace cli
