/*
 * Flattens the page tree into a list of leaves by a depth-first walk, kids in array order. One
 * PageWalk serves one call and carries the result, the nodes on the current path and a reference
 * count for the whole tree; an error leaves as an exception, without a partial list.
 */
#include "internal/docs/pdf_page_tree.h"

#include <set>
#include <string>

#include "internal/base/error.h"
#include "internal/docs/pdf_limits.h"

namespace ordavix::docs {
namespace {

class PageWalk {
 public:
  std::vector<QPDFObjectHandle> pages;

  void node(QPDFObjectHandle pages_node, std::size_t depth) {
    if (depth > kMaxNesting) {
      throw Error("page tree nests deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    // A direct object has no identity to remember, so only the depth bound applies to it.
    QPDFObjGen id = pages_node.getObjGen();
    // A node on the way down to itself would repeat without end.
    if (id.isIndirect() && !path_.insert(id).second) throw Error("loop detected in the page tree");
    QPDFObjectHandle kids = pages_node.getKey("/Kids");
    int n = kids.isArray() ? kids.getArrayNItems() : 0;
    for (int i = 0; i < n; ++i) {
      // Inner nodes count as well as pages.
      if (++references_ > kMaxPageReferences) {
        throw Error("page tree has more than " + std::to_string(kMaxPageReferences) + " page references",
                    kPdfDocumentLimit);
      }
      QPDFObjectHandle kid = kids.getArrayItem(i);
      if (kid.isDictionary() && kid.hasKey("/Kids")) {
        node(kid, depth + 1);
      } else {
        pages.push_back(kid);
      }
    }
    // Only an ancestor counts as a loop: once left, a subtree may be referenced again.
    path_.erase(id);
  }

 private:
  std::set<QPDFObjGen> path_;
  std::size_t references_ = 0;
};

}  // namespace

std::vector<QPDFObjectHandle> PageObjects(QPDF& pdf) {
  QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
  PageWalk walk;
  if (root.isDictionary()) walk.node(root, 0);
  return walk.pages;
}

}  // namespace ordavix::docs
