#include "platform/FileLock.h"
