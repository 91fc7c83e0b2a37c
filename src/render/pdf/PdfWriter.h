#pragma once
// TPdfWriter: builds a PDF file page by page.
