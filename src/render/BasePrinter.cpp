#include "render/BasePrinter.h"
