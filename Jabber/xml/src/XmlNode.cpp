#include "XmlNode.h"

#include <cstring>

#include "CJuxString.h"
#include "XmlText.h"

namespace {

std::u16string FromCodePage1251(const char* text)
{
    if (!text)
        return std::u16string();
    CJuxString converted(text, 1251);
    const WCHAR* units = converted.GetUnits();
    return units ? std::u16string(units, static_cast<size_t>(converted.GetLength())) : std::u16string();
}

}  // namespace

XmlNode::XmlNode(const char* name) : m_name(name ? name : "") {}

XmlNode::XmlNode(const char* name, const char16_t* text) : XmlNode(name)
{
    if (text)
        SetText(text);
}

XmlNode::XmlNode(const char* name, const char* text) : XmlNode(name)
{
    if (text)
        SetText(FromCodePage1251(text));
}

const std::u16string& XmlNode::TextString() const
{
    static const std::u16string none;
    return m_text ? *m_text : none;
}

void XmlNode::SetText(std::u16string text)
{
    if (m_text)
        *m_text = std::move(text);
    else
        m_text = std::make_unique<std::u16string>(std::move(text));
}

XmlNode* XmlNode::AddChild(XmlNode* child)
{
    return AddChild(std::unique_ptr<XmlNode>(child));
}

XmlNode* XmlNode::AddChild(std::unique_ptr<XmlNode> child)
{
    if (!child)
        return nullptr;
    child->m_depth = m_depth + 1;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

XmlNode* XmlNode::NewChild(const char* name)
{
    return AddChild(std::make_unique<XmlNode>(name));
}

XmlNode* XmlNode::NewChild(const char* name, const char16_t* text)
{
    return AddChild(std::make_unique<XmlNode>(name, text));
}

XmlNode* XmlNode::NewChild(const char* name, const char* text)
{
    return AddChild(std::make_unique<XmlNode>(name, text));
}

XmlAttribute* XmlNode::AddAttribute(std::string name, std::u16string value)
{
    m_attributes.push_back(XmlAttribute{std::move(name), std::move(value)});
    return &m_attributes.back();
}

XmlAttribute* XmlNode::AddAttribute(const char* name, const char16_t* value)
{
    return AddAttribute(std::string(name ? name : ""), std::u16string(value ? value : u""));
}

XmlAttribute* XmlNode::AddAttribute(const char* name, const char* value)
{
    return AddAttribute(std::string(name ? name : ""), FromCodePage1251(value));
}

XmlAttribute* XmlNode::AddAttribute(const char* name, int value)
{
    std::string digits = std::to_string(value);
    return AddAttribute(std::string(name ? name : ""), std::u16string(digits.begin(), digits.end()));
}

void XmlNode::SetId(int n)
{
    std::string id = "jux_" + std::to_string(n);
    AddAttribute("id", std::u16string(id.begin(), id.end()));
}

XmlNode* XmlNode::AddQuery(const char16_t* xmlns)
{
    XmlNode* query = NewChild("query");
    query->AddAttribute("xmlns", xmlns);
    return query;
}

const char16_t* XmlNode::FindAttribute(const char* name) const
{
    if (!name)
        return nullptr;
    for (const XmlAttribute& attribute : m_attributes) {
        if (attribute.name == name)
            return attribute.value.c_str();
    }
    return nullptr;
}

bool XmlNode::AttributeIs(const char* name, const char16_t* value) const
{
    const char16_t* found = FindAttribute(name);
    return found && value && std::u16string_view(found) == std::u16string_view(value);
}

XmlNode* XmlNode::FirstChild() const
{
    return m_children.empty() ? nullptr : m_children.front().get();
}

XmlNode* XmlNode::LastChild() const
{
    return m_children.empty() ? nullptr : m_children.back().get();
}

XmlNode* XmlNode::FindChild(const char* name, int n) const
{
    if (n < 1 || !name || !*name)
        return nullptr;
    for (const auto& child : m_children) {
        if (child->m_name == name && --n == 0)
            return child.get();
    }
    return nullptr;
}

XmlNode* XmlNode::FindFirstChild(const char* name) const
{
    return FindChild(name, 1);
}

XmlNode* XmlNode::FindChildWithAttribute(const char* name, const char* attribute, const char16_t* value) const
{
    if (!name)
        return nullptr;
    for (const auto& child : m_children) {
        if (child->m_name == name && child->AttributeIs(attribute, value))
            return child.get();
    }
    return nullptr;
}

void XmlNode::RemoveChild(XmlNode* child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->get() == child) {
            m_children.erase(it);
            return;
        }
    }
}

void XmlNode::RemoveChildrenIf(const std::function<bool(const XmlNode&)>& pick)
{
    std::erase_if(m_children, [&](const std::unique_ptr<XmlNode>& child) { return pick(*child); });
}

void XmlNode::Clear()
{
    m_children.clear();
    m_attributes.clear();
    m_text.reset();
    m_closed = false;
}

void XmlNode::Write(std::string& out) const
{
    if (m_prefix)
        out += m_prefix;
    out += '<';
    out += m_name;
    for (const XmlAttribute& attribute : m_attributes) {
        out += ' ';
        out += attribute.name;
        out += "='";
        XmlText::AppendEscaped(attribute.value, out);
        out += '\'';
    }
    if (m_text || !m_children.empty()) {
        out += '>';
        if (m_text)
            XmlText::AppendEscaped(*m_text, out);
        for (const auto& child : m_children)
            child->Write(out);
        out += "</";
        out += m_name;
        out += '>';
    } else {
        out += m_openTagOnly ? ">" : "/>";
    }
}

std::string XmlNode::ToUtf8String() const
{
    std::string out;
    Write(out);
    return out;
}

char* XmlNode::ToUtf8() const
{
    std::string text = ToUtf8String();
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

std::unique_ptr<XmlNode> MakeIq(const char* type, int id, const char16_t* to)
{
    auto iq = std::make_unique<XmlNode>("iq");
    if (type)
        iq->AddAttribute("type", type);
    if (to)
        iq->AddAttribute("to", to);
    if (id != -1)
        iq->SetId(id);
    return iq;
}

std::unique_ptr<XmlNode> MakeIq(const char* type, const char16_t* id, const char16_t* to)
{
    auto iq = std::make_unique<XmlNode>("iq");
    if (type)
        iq->AddAttribute("type", type);
    if (to)
        iq->AddAttribute("to", to);
    if (id)
        iq->AddAttribute("id", id);
    return iq;
}
