// The logical text of WordprocessingML parts, and the strictness of the reader.
#include "internal/docs/document_xml.h"

#include <gtest/gtest.h>

#include "internal/base/error.h"

namespace ordavix::docs {
namespace {

constexpr const char* kW = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

std::string body(const std::string& inner) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )") + kW +
         "><w:body>" + inner + "</w:body></w:document>";
}

struct TextCase {
  const char* name;
  std::string xml;
  std::string text;
};

class LogicalText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LogicalText, MatchesTheRules) { EXPECT_EQ(parseDocumentXML(GetParam().xml), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Parts, LogicalText,
    ::testing::Values(
        TextCase{"two_paragraphs",
                 body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>World</w:t></w:r></w:p>"),
                 "Hello\nWorld\n"},
        TextCase{"break_inside_paragraph",
                 body("<w:p><w:r><w:t>Hel</w:t><w:br/><w:t>lo</w:t></w:r></w:p><w:p><w:r><w:t>World</w:t></"
                      "w:r></w:p>"),
                 "Hel\nlo\nWorld\n"},
        TextCase{"page_break_and_long_break",
                 body("<w:p><w:r><w:br w:type=\"page\"/><w:br></w:br></w:r></w:p>"), "\n\n\n"},
        TextCase{"predefined_entity",
                 body("<w:p><w:r><w:t xml:space=\"preserve\">A &amp; B</w:t></w:r></w:p>"), "A & B\n"},
        TextCase{"all_predefined_entities",
                 body("<w:p><w:r><w:t>&lt;&gt;&amp;&apos;&quot;</w:t></w:r></w:p>"), "<>&'\"\n"},
        TextCase{"character_references", body("<w:p><w:r><w:t>&#233;&#xE9;&#x1F600;</w:t></w:r></w:p>"),
                 "\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\n"},
        TextCase{
            "deleted_text_and_field_instruction",
            body("<w:p><w:del><w:r><w:delText>alt</w:delText></w:r></w:del>"
                 "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>"
                 "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>15.03.2024</w:t></w:r>"
                 "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"),
            "15.03.2024\n"},
        TextCase{"tab_stop_definitions",
                 body("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"2268\"/><w:tab w:val=\"left\" "
                      "w:pos=\"5103\"/></w:tabs></w:pPr>"
                      "<w:r><w:t>Name</w:t></w:r></w:p>"),
                 "\t\tName\n"},
        TextCase{"tab_in_run", body("<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>"), "a\tb\n"},
        TextCase{"empty_and_self_closing_paragraphs",
                 body("<w:p/><w:p></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"), "\n\n\n"},
        TextCase{"math_and_drawing_text",
                 body("<w:p><m:oMath xmlns:m=\"m\"><m:r><m:t>x</m:t></m:r></m:oMath><a:t "
                      "xmlns:a=\"a\">y</a:t></w:p>"),
                 "xy\n"},
        TextCase{"text_only_inside_t", body("<w:p>outside<w:r>run<w:t>in</w:t>after</w:r></w:p>"), "in\n"},
        TextCase{"symbols_cr_hyphens_give_nothing",
                 body("<w:p><w:r><w:sym "
                      "w:char=\"F04A\"/><w:cr/><w:noBreakHyphen/><w:softHyphen/><w:t>x</w:t></w:r></w:p>"),
                 "x\n"},
        TextCase{"comments_and_processing_instructions",
                 body("<w:p><!-- note --><?pi data?><w:r><w:t>a<!--c-->b</w:t></w:r></w:p>"), "ab\n"},
        TextCase{"cdata_taken_literally", body("<w:p><w:r><w:t><![CDATA[a &amp; <b>]]></w:t></w:r></w:p>"),
                 "a &amp; <b>\n"},
        TextCase{"literal_cr_lf_and_cr_become_lf", body("<w:p><w:r><w:t>a\r\nb\rc</w:t></w:r></w:p>"),
                 "a\nb\nc\n"},
        TextCase{"cr_in_cdata_becomes_lf", body("<w:p><w:r><w:t><![CDATA[a\r\nb\rc]]></w:t></w:r></w:p>"),
                 "a\nb\nc\n"},
        TextCase{"cr_reference_stays_cr", body("<w:p><w:r><w:t>a&#13;b&#xD;</w:t></w:r></w:p>"), "a\rb\r\n"},
        TextCase{"alternate_content_read_twice",
                 body("<w:p><mc:AlternateContent xmlns:mc=\"mc\"><mc:Choice><w:t>box</w:t></mc:Choice>"
                      "<mc:Fallback><w:t>box</w:t></mc:Fallback></mc:AlternateContent></w:p>"),
                 "boxbox\n"},
        TextCase{"prefix_ignored_unprefixed_too", "<document><p><t>plain</t></p></document>", "plain\n"},
        TextCase{"local_name_must_be_exact",
                 body("<w:p><w:r><w:tx>no</w:tx><w:tt>no</w:tt><w:t>yes</w:t></w:r></w:p>"), "yes\n"},
        TextCase{"utf8_bom_accepted", "\xEF\xBB\xBF<w:p><w:t>\xC3\xA4</w:t></w:p>", "\xC3\xA4\n"},
        TextCase{"declaration_encoding_case_insensitive", "<?xml version=\"1.0\" encoding=\"utf-8\"?><w:p/>",
                 "\n"},
        TextCase{"empty_input", "", ""}, TextCase{"white_space_only", " \n\t", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string xml;
  std::string message;
};

class StrictReader : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(StrictReader, RefusesThePart) {
  try {
    parseDocumentXML(GetParam().xml);
    FAIL() << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, StrictReader,
    ::testing::Values(
        ErrorCase{"mismatched_end_tag", "<w:p><w:t>a</w:r></w:p>",
                  "docx xml: line 1, column 14: mismatched tag"},
        ErrorCase{"unknown_entity", "<w:p><w:t>&nbsp;</w:t></w:p>",
                  "docx xml: line 1, column 11: undefined entity"},
        ErrorCase{"invalid_utf8", "<w:p><w:t>\xC3(</w:t></w:p>",
                  "docx xml: line 1, column 11: not well-formed (invalid token)"},
        ErrorCase{"control_character", "<w:p><w:t>\x01</w:t></w:p>",
                  "docx xml: line 1, column 11: not well-formed (invalid token)"},
        ErrorCase{"reference_outside_char_range", "<w:p><w:t>&#0;</w:t></w:p>",
                  "docx xml: line 1, column 11: reference to invalid character number"},
        ErrorCase{"noncharacter_literal", "<w:p><w:t>\xEF\xBF\xBE</w:t></w:p>",
                  "docx xml: line 1, column 11: not well-formed (invalid token)"},
        ErrorCase{"noncharacter_reference", "<w:p><w:t>&#xFFFF;</w:t></w:p>",
                  "docx xml: line 1, column 11: reference to invalid character number"},
        ErrorCase{"encoded_surrogate", "<w:p><w:t>\xED\xA0\x80</w:t></w:p>",
                  "docx xml: line 1, column 11: not well-formed (invalid token)"},
        ErrorCase{"xml_1_1", "<?xml version=\"1.1\"?><w:p/>", "docx xml: unsupported XML version \"1.1\""},
        ErrorCase{"windows_1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><w:p/>",
                  "docx xml: unsupported encoding \"windows-1252\" (only UTF-8 is read)"},
        ErrorCase{"latin1_known_to_expat", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w:p/>",
                  "docx xml: unsupported encoding \"ISO-8859-1\" (only UTF-8 is read)"},
        ErrorCase{"utf16_bytes", std::string("\xFF\xFE<\0p\0/\0>\0", 10),
                  "docx xml: unsupported encoding \"UTF-16\" (only UTF-8 is read)"},
        ErrorCase{"utf16_without_mark", std::string("<\0p\0/\0>\0", 8),
                  "docx xml: unsupported encoding \"UTF-16\" (only UTF-8 is read)"},
        ErrorCase{"entity_declaration", "<!DOCTYPE d [<!ENTITY x \"boom\">]><w:p><w:t>&x;</w:t></w:p>",
                  "docx xml: entity declaration \"x\" not allowed"},
        ErrorCase{"external_subset_skipped_entity", "<!DOCTYPE d SYSTEM \"d.dtd\"><w:p><w:t>&x;</w:t></w:p>",
                  "docx xml: unknown entity \"x\""},
        ErrorCase{"truncated", "<w:document><w:body><w:p><w:t>Hel",
                  "docx xml: line 1, column 34: no element found"},
        ErrorCase{"truncated_after_tag", "<w:document><w:body>",
                  "docx xml: line 1, column 21: no element found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogicalTextStream, ReadsInChunksAndWrapsSourceErrors) {
  std::string part = body(
      "<w:p><w:r><w:t>Gr\xC3\xBC\xC3\x9F"
      "e</w:t></w:r></w:p>");
  std::size_t at = 0;
  // One byte at a time: characters split across reads still decode.
  EXPECT_EQ(parseDocumentXML([&](char* buf, std::size_t) -> std::size_t {
              if (at == part.size()) return 0;
              buf[0] = part[at++];
              return 1;
            }),
            "Gr\xC3\xBC\xC3\x9F"
            "e\n");
  try {
    parseDocumentXML([](char*, std::size_t) -> std::size_t { throw Error("zip: checksum error"); });
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "docx xml: zip: checksum error");
  }
}

TEST(LogicalTextStream, StopsWhenTheTextPassesThePerEntryLimit) {
  // 100 MiB + 1 of text inside one element, streamed: the limit stops it.
  const std::string head = "<w:t>", filler(1 << 20, 'a');
  std::size_t produced = 0, total = 104857601;
  bool sentHead = false;
  auto source = [&](char* buf, std::size_t size) -> std::size_t {
    if (!sentHead) {
      sentHead = true;
      head.copy(buf, head.size());
      return head.size();
    }
    std::size_t n = std::min({size, filler.size(), total - produced});
    filler.copy(buf, n);
    produced += n;
    return n;
  };
  try {
    parseDocumentXML(source);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "docx xml: text exceeds 104857600 byte per-entry limit");
  }
}

}  // namespace
}  // namespace ordavix::docs
