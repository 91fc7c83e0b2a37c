#include "platform/ErrorSink.h"
