// Anchors the report library while its units are added one by one.
namespace report {
void ReportLibraryAnchor() {}
}  // namespace report
