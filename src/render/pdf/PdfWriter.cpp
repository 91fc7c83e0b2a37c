#include "render/pdf/PdfWriter.h"
