#include "render/pdf/FontMetrics.h"
