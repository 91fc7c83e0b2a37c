#pragma once
// TBasePrinter: the drawing surface every report draws on.
