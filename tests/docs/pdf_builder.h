// Test helper: small PDFs written by hand, object by object.
//
//   PdfBuilder pdf;
//   int content = pdf.add(PdfBuilder::Stream("BT (x) Tj ET"));
//   pdf.onePage("<< >>", content);                    // catalog, pages, page
//   pdf.write(dir.file("a.pdf"));
#pragma once

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ordavix::docs::testing {

class PdfBuilder {
 public:
  // Objects are numbered from 1 in the order they are added; the first
  // three are kept for the catalog, the page tree and one page.
  PdfBuilder() : objects_(3) {}

  int add(std::string body) {
    objects_.push_back(std::move(body));
    return static_cast<int>(objects_.size());
  }
  void set(int number, std::string body) { objects_[static_cast<std::size_t>(number - 1)] = std::move(body); }

  // A deflated stream with extra dictionary entries.
  static std::string Stream(const std::string& data, const std::string& dict = "") {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    packed.resize(size);
    return "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode " + dict + ">>\nstream\n" +
           packed + "\nendstream";
  }
  static std::string Ref(int n) { return std::to_string(n) + " 0 R"; }

  // Catalog (1), pages (2) and one page (3) with these resources and content.
  void onePage(const std::string& resources, int content) {
    pages({3});
    set(3, "<< /Type /Page /Parent 2 0 R /Resources " + resources + " /Contents " + Ref(content) + " >>");
  }
  // Catalog (1) and a flat page tree (2) over these page objects.
  void pages(const std::vector<int>& kids) {
    std::string refs;
    for (int k : kids) refs += Ref(k) + " ";
    set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    set(2, "<< /Type /Pages /Kids [" + refs + "] /Count " + std::to_string(kids.size()) + " >>");
  }

  void write(const std::string& path) const {
    std::string pdf = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      offsets.push_back(pdf.size());
      pdf += std::to_string(i + 1) + " 0 obj\n" + (objects_[i].empty() ? "null" : objects_[i]) + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (auto o : offsets) {
      std::string n = std::to_string(o);
      pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
  }

 private:
  std::vector<std::string> objects_;
};

}  // namespace ordavix::docs::testing
