// The embedded documents are the .xml files byte for byte, with digests of those bytes.
#include "EmbeddedXmlLYR.h"
#include "Sha1.h"
#include "XmlDocuments.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace LyrXmlTest;
using GenTLCore::Lyr::XmlDocument;

namespace
{
XmlDocument Embedded(Doc doc)
{
    return static_cast<XmlDocument>(static_cast<int>(doc));
}

class EmbeddedXml : public testing::TestWithParam<DocumentInfo_>
{
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes)
        hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}
} // namespace

// The reference digest the other tests trust, checked on the standard's own examples.
TEST(Sha1Reference, MatchesKnownDigests)
{
    EXPECT_EQ(Hex(Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Hex(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Hex(Sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST_P(EmbeddedXml, TextIsTheFileAndDigestIsItsSha1)
{
    const std::string file = ReadDocumentFile(GetParam().doc);
    ASSERT_FALSE(file.empty()) << GetParam().file_name;
    const XmlDocument document = Embedded(GetParam().doc);
    EXPECT_EQ(GenTLCore::Lyr::XmlText(document), file);
    EXPECT_EQ(Hex(GenTLCore::Lyr::XmlSha1(document)), Hex(Sha1(file)));
    EXPECT_EQ(GenTLCore::Lyr::XmlFileName(document), GetParam().file_name);
}

// Root element first (no declaration), LF line ends, a line end after the closing tag,
// and no byte outside ASCII except the micro sign of the remote document's unit.
TEST_P(EmbeddedXml, TextForm)
{
    const std::string& text = GenTLCore::Lyr::XmlText(Embedded(GetParam().doc));
    EXPECT_EQ(text.rfind("<RegisterDescription ", 0), 0u);
    const std::string end = "</RegisterDescription>\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);

    std::string non_ascii;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            non_ascii += c;
    if (GetParam().doc == Doc::Remote)
    {
        EXPECT_EQ(non_ascii, "\xC2\xB5");
        EXPECT_NE(text.find("<Unit>\xC2\xB5s</Unit>"), std::string::npos);
    }
    else
    {
        EXPECT_EQ(non_ascii, "");
    }
}

INSTANTIATE_TEST_SUITE_P(AllDocuments, EmbeddedXml, testing::ValuesIn(documents),
                         [](const testing::TestParamInfo<DocumentInfo_>& info) { return info.param.label; });

// The first uses race from many threads; every thread must see the same built objects.
TEST(EmbeddedXmlFirstUse, ConcurrentFirstCallsSeeOneText)
{
    constexpr int thread_count = 8;
    std::vector<const std::string*> seen(thread_count);
    std::vector<const GenTLCore::Sha1Digest*> digests(thread_count);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i)
    {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            const XmlDocument document = static_cast<XmlDocument>(i % 5);
            seen[i] = &GenTLCore::Lyr::XmlText(document);
            digests[i] = &GenTLCore::Lyr::XmlSha1(document);
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < thread_count; ++i)
    {
        const XmlDocument document = static_cast<XmlDocument>(i % 5);
        EXPECT_EQ(seen[i], &GenTLCore::Lyr::XmlText(document));
        EXPECT_EQ(digests[i], &GenTLCore::Lyr::XmlSha1(document));
        EXPECT_EQ(digests[i]->size(), 20u);
    }
}
