#include "render/pdf/PdfImages.h"
