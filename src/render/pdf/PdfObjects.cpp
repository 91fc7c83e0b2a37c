#include "render/pdf/PdfObjects.h"
