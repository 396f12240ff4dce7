#ifndef LYR_XML_TESTS_SHA1_H
#define LYR_XML_TESTS_SHA1_H

// SHA1 written out once for the tests, independent of the build's digests, so that a
// wrong embedded digest cannot pass by being compared with itself.

#include <cstdint>
#include <string>
#include <vector>

namespace LyrXmlTest
{

std::vector<uint8_t> Sha1(const std::string& bytes);

} // namespace LyrXmlTest

#endif
