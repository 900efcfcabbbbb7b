#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tarn {

// A reference to one node of an XmlDocument, or null. It owns nothing: it stays valid while
// its document lives and is not loaded again. Texts are the file's bytes as they are
// (Shift_JIS stays Shift_JIS); only the XML escapes are undone. A character reference
// above 0x7F (&#12354;) comes out as UTF-8: our writers use references only for tab and line
// ends. Like its document, use it from one thread at a time.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : node_(node) {}

    bool is_null() const { return !node_; }
    explicit operator bool() const { return static_cast<bool>(node_); }

    // Document order: the first child, then each next sibling; null at the end. Elements
    // and non-blank text are children; comments and blank text between elements are not.
    XmlNode first_child() const { return XmlNode(node_.first_child()); }
    XmlNode next_sibling() const { return XmlNode(node_.next_sibling()); }

    // The element name; empty for text and for a null node.
    std::string name() const { return node_.name(); }
    // Exact, case-sensitive comparison with the element name.
    bool name_is(std::string_view name) const { return name == node_.name(); }

    // The attribute's text, or empty when the node has no such attribute.
    std::string attribute(const char* name) const { return node_.attribute(name).value(); }
    bool has_attribute(const char* name) const { return static_cast<bool>(node_.attribute(name)); }

    // For text, its value; for an element, its first text child; empty otherwise.
    std::string text_value() const { return node_.text().get(); }

private:
    pugi::xml_node node_;
};

}  // namespace tarn
