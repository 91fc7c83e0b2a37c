#include "platform/Crc16.h"
