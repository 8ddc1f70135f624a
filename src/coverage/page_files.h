// The files the report's page is made of, embedded at build time
// (cmake/embed.cmake): the page's own script and style (src/coverage/page/)
// and the plotting library, dygraphs, with its licence, from Debian's
// libjs-dygraphs.
#ifndef ZARVO_COVERAGE_PAGE_FILES_H_
#define ZARVO_COVERAGE_PAGE_FILES_H_

#include <string_view>

namespace zarvo::coverage {

extern const std::string_view kPageScript;
extern const std::string_view kPageStyle;
extern const std::string_view kDygraphsScript;
extern const std::string_view kDygraphsStyle;
extern const std::string_view kDygraphsLicence;

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_PAGE_FILES_H_
