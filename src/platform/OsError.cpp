#include "platform/OsError.h"
