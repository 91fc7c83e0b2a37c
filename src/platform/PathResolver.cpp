#include "platform/PathResolver.h"
