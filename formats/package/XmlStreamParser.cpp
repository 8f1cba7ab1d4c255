#include "formats/package/XmlStreamParser.h"

#include "workbook/WorkbookError.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <unordered_map>
#include <utility>

namespace pairsheet::formats::package {

using workbook::WorkbookError;

namespace {

// The largest single piece of markup (a start tag with its attributes, a comment) a part may
// hold: expat keeps such a token whole until its end. Far above the 32,767 characters of a cell.
// Text is not a token: expat hands it on in pieces as it arrives.
constexpr std::uint64_t kMaxTokenBytes = std::uint64_t{32} << 20;

constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

struct KnownNamespace {
    std::string_view uri;
    XmlNamespace ns;
};

constexpr KnownNamespace kKnownNamespaces[] = {
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", XmlNamespace::SpreadsheetMain},
    {"http://purl.oclc.org/ooxml/spreadsheetml/main", XmlNamespace::SpreadsheetMain},
    {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", XmlNamespace::OdfOffice},
    {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", XmlNamespace::OdfTable},
    {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", XmlNamespace::OdfText},
    {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", XmlNamespace::OdfStyle},
    {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", XmlNamespace::OdfDataStyle},
    {"urn:oasis:names:tc:opendocument:xmlns:config:1.0", XmlNamespace::OdfConfig},
    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", XmlNamespace::OdfManifest},
    {"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", XmlNamespace::CalcExt},
    {"urn:schemas-microsoft-com:office:spreadsheet", XmlNamespace::Spreadsheet2003},
    {"urn:schemas-microsoft-com:office:excel", XmlNamespace::OfficeExcel},
};

XmlNamespace namespaceOf(std::string_view uri) {
    for (const KnownNamespace& known : kKnownNamespaces)
        if (known.uri == uri)
            return known.ns;
    return XmlNamespace::Other;
}

// "xmlns" declares the default namespace, "xmlns:p" the prefix p.
bool isDeclaration(const XML_Char* name) {
    return name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0 &&
           (name[5] == '\0' || name[5] == ':');
}

// The prefixes in scope, bound by the declarations of the open elements. A part declares its
// namespaces once, mostly on its root, and then names thousands of elements with the same few
// prefixes: those are answered from a handful of recent lookups, the rest through a map, so no
// name costs a walk through the thirty-odd bindings of an OpenDocument root.
class PrefixScopes {
public:
    struct Binding {
        std::string prefix; // empty for the default namespace
        XmlNamespace ns;
        std::uint32_t uri;    // tells the namespace URIs apart; 0 for no namespace
        std::size_t depth;    // of the element that declared it
        std::size_t shadowed; // the binding of the same prefix it hides, or kNone
    };
    static constexpr std::size_t kNone = SIZE_MAX;

    PrefixScopes() { bind("xml", kXmlUri, 0); }

    // Binds one declaration ("xmlns" or "xmlns:p") of the element at depth. False when it breaks
    // the namespace rules: an empty or reserved prefix, a prefix bound to no namespace ("xmlns:p"
    // may not be empty, unlike "xmlns"), the xml or xmlns namespace under another name.
    bool declare(std::string_view attribute, std::string_view uri, std::size_t depth) {
        const bool isXmlUri = uri == kXmlUri;
        if (uri == kXmlnsUri)
            return false;
        if (attribute.size() == 5) {
            if (isXmlUri)
                return false;
            bind({}, uri, depth);
            return true;
        }
        const std::string_view prefix = attribute.substr(6);
        if (prefix.empty() || prefix.find(':') != std::string_view::npos || uri.empty() ||
            prefix == "xmlns" || (prefix == "xml") != isXmlUri)
            return false;
        bind(prefix, uri, depth);
        return true;
    }

    // Ends the declarations of the element at depth.
    void close(std::size_t depth) {
        if (bindings_.back().depth != depth)
            return;
        while (bindings_.back().depth == depth) {
            const Binding& last = bindings_.back();
            if (last.shadowed == kNone)
                innermost_.erase(last.prefix);
            else
                innermost_[last.prefix] = last.shadowed;
            bindings_.pop_back();
        }
        changed();
    }

    // The default namespace in scope, or nullptr when there is none.
    const Binding* defaultBinding() const { return default_; }

    // The binding in scope for a prefix, or nullptr.
    const Binding* find(std::string_view prefix) {
        for (std::size_t i = 0; i < recentCount_; ++i)
            if (recent_[i]->prefix == prefix)
                return recent_[i];
        const auto at = innermost_.find(std::string(prefix));
        if (at == innermost_.end())
            return nullptr;
        const Binding* binding = &bindings_[at->second];
        recent_[recentCount_ < recent_.size() ? recentCount_++ : nextEvicted_++ % recent_.size()] =
            binding;
        return binding;
    }

    // Whether a URI was declared more than once, so that two prefixes may stand for it.
    bool mayAlias() const { return mayAlias_; }

private:
    void bind(std::string_view prefix, std::string_view uri, std::size_t depth) {
        std::uint32_t identity = 0;
        if (!uri.empty()) {
            const auto [at, added] =
                uris_.try_emplace(std::string(uri), static_cast<std::uint32_t>(uris_.size() + 1));
            mayAlias_ = mayAlias_ || !added;
            identity = at->second;
        }
        auto [innermost, fresh] = innermost_.try_emplace(std::string(prefix), bindings_.size());
        bindings_.push_back({std::string(prefix),
                             uri.empty() ? XmlNamespace::None : namespaceOf(uri), identity, depth,
                             fresh ? kNone : innermost->second});
        innermost->second = bindings_.size() - 1;
        changed();
    }

    // The recent lookups point into bindings_, which a declaration may move.
    void changed() {
        recentCount_ = 0;
        const auto at = innermost_.find(std::string());
        default_ = at == innermost_.end() ? nullptr : &bindings_[at->second];
    }

    std::vector<Binding> bindings_;
    std::unordered_map<std::string, std::size_t> innermost_;
    std::unordered_map<std::string, std::uint32_t> uris_;
    const Binding* default_ = nullptr;
    std::array<const Binding*, 8> recent_{};
    std::size_t recentCount_ = 0;
    std::size_t nextEvicted_ = 0;
    bool mayAlias_ = false;
};

} // namespace

const std::string_view* XmlAttributes::find(XmlNamespace ns, std::string_view local) const {
    for (const XmlAttribute& attribute : list_)
        if (attribute.name.ns == ns && attribute.name.local == local)
            return &attribute.value;
    return nullptr;
}

struct XmlStreamParser::Impl {
    XmlStreamHandler& handler;
    std::string fileName;
    std::string partName;
    XML_Parser parser = nullptr;
    std::exception_ptr pending;
    bool doctypeSeen = false;
    // The encoding a document declared that expat does not know, for the message.
    std::string unknownEncoding;
    PrefixScopes scopes;
    std::size_t depth = 0;
    std::vector<XmlAttribute> attributes;
    // Beside attributes while a URI may have two prefixes, for refuseRepeatedAttributes.
    std::vector<std::uint32_t> attributeUris;
    std::vector<std::pair<std::uint32_t, std::string_view>> repeated;
    // Bytes handed to expat so far, and bytes received but held back (see feed()).
    std::uint64_t fed = 0;
    std::string held;

    Impl(XmlStreamHandler& h, std::string file, std::string part)
        : handler(h), fileName(std::move(file)), partName(std::move(part)) {}

    // Exceptions must not unwind through expat's C frames: park them and stop the parser.
    template <typename Call> void guarded(Call&& call) {
        if (pending)
            return;
        try {
            call();
        } catch (...) {
            pending = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }

    static void onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* self = static_cast<Impl*>(data);
        self->guarded([&] { self->start(name, attrs); });
    }

    static void onEnd(void* data, const XML_Char* name) {
        auto* self = static_cast<Impl*>(data);
        self->guarded([&] {
            self->handler.endElement(self->resolve(name, true).name);
            self->scopes.close(self->depth--);
        });
    }

    void start(const XML_Char* name, const XML_Char** attrs) {
        // A start tag that ended within the bytes of one call was never seen unfinished.
        if (static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser)) > kMaxTokenBytes)
            tokenTooLarge();
        ++depth;
        bool declares = false;
        for (const XML_Char** at = attrs; *at; at += 2) {
            if (!isDeclaration(at[0]))
                continue;
            if (!scopes.declare(at[0], at[1], depth))
                notXml();
            declares = true;
        }
        const bool mayAlias = scopes.mayAlias();
        attributes.clear();
        attributeUris.clear();
        for (const XML_Char** at = attrs; *at; at += 2) {
            if (declares && isDeclaration(at[0]))
                continue;
            const Resolved attribute = resolve(at[0], false);
            attributes.push_back({attribute.name, std::string_view(at[1])});
            if (mayAlias)
                attributeUris.push_back(attribute.uri);
        }
        if (mayAlias)
            refuseRepeatedAttributes();
        handler.startElement(resolve(name, true).name, XmlAttributes(attributes));
    }

    struct Resolved {
        XmlName name;
        std::uint32_t uri;
    };

    // Splits "p:local" and looks its prefix up; an unprefixed element is in the default
    // namespace, an unprefixed attribute in none. A prefix not in scope, and a name that is not
    // one prefix and one local part, is malformed. Names are short: one pass finds the colon and
    // the end together.
    Resolved resolve(const XML_Char* raw, bool element) {
        const XML_Char* colon = raw;
        while (*colon != '\0' && *colon != ':')
            ++colon;
        if (*colon == '\0') {
            const std::string_view local(raw, static_cast<std::size_t>(colon - raw));
            const PrefixScopes::Binding* binding = element ? scopes.defaultBinding() : nullptr;
            if (!binding)
                return {{XmlNamespace::None, local}, 0};
            return {{binding->ns, local}, binding->uri};
        }
        const XML_Char* end = colon + 1;
        while (*end != '\0' && *end != ':')
            ++end;
        if (colon == raw || end == colon + 1 || *end == ':')
            notXml();
        const PrefixScopes::Binding* binding =
            scopes.find(std::string_view(raw, static_cast<std::size_t>(colon - raw)));
        if (!binding)
            notXml();
        return {
            {binding->ns, std::string_view(colon + 1, static_cast<std::size_t>(end - colon - 1))},
            binding->uri};
    }

    // Two prefixes bound to one namespace can name the same attribute twice in one tag.
    void refuseRepeatedAttributes() {
        repeated.clear();
        for (std::size_t i = 0; i < attributes.size(); ++i)
            if (attributeUris[i] != 0)
                repeated.emplace_back(attributeUris[i], attributes[i].name.local);
        std::sort(repeated.begin(), repeated.end());
        if (std::adjacent_find(repeated.begin(), repeated.end()) != repeated.end())
            notXml();
    }

    static void onText(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<Impl*>(data);
        self->guarded([&] {
            self->handler.characters(std::string_view(text, static_cast<std::size_t>(length)));
        });
    }

    static void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* self = static_cast<Impl*>(data);
        self->doctypeSeen = true;
        XML_StopParser(self->parser, XML_FALSE);
    }

    // Never reached while DOCTYPEs are refused; kept so that no declared entity can expand even
    // if expat reported one before the DOCTYPE handler stopped it.
    static void onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int,
                             const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
        auto* self = static_cast<Impl*>(data);
        self->doctypeSeen = true;
        XML_StopParser(self->parser, XML_FALSE);
    }

    static int onUnknownEncoding(void* data, const XML_Char* name, XML_Encoding*) {
        static_cast<Impl*>(data)->unknownEncoding = name;
        return XML_STATUS_ERROR;
    }

    std::string place() const {
        return "(Zeile " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", Spalte " +
               std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ")";
    }

    [[noreturn]] void notXml() const {
        throw WorkbookError("Die Datei \"" + fileName + "\" ist beschädigt: der Teil \"" +
                            partName + "\" ist kein gültiges XML " + place() + ".");
    }

    [[noreturn]] void tokenTooLarge() const {
        throw WorkbookError("Die Datei \"" + fileName + "\" ist beschädigt: der Teil \"" +
                            partName + "\" enthält ein Element von mehr als 32 MiB " + place() +
                            ".");
    }

    // The bytes expat holds as the start of a token it has not finished: it scans them again
    // on every call until the token is complete.
    std::uint64_t unparsed() const {
        const XML_Index at = XML_GetCurrentByteIndex(parser);
        return at < 0 ? 0 : fed - static_cast<std::uint64_t>(at);
    }

    // Hands the bytes to expat only once they are at least as many as those of an unfinished
    // token, so a huge token is scanned a few times in all rather than once for every piece:
    // the work stays linear in the size of the part.
    void feed(std::string_view chunk) {
        if (held.empty() && chunk.size() >= unparsed()) {
            run(chunk.data(), chunk.size(), false);
            return;
        }
        held.append(chunk);
        // Past the limit expat must look once more: either the token ends in what is held, or it
        // is refused.
        if (held.size() >= unparsed() || unparsed() + held.size() > kMaxTokenBytes) {
            run(held.data(), held.size(), false);
            held.clear();
        }
    }

    void run(const char* data, std::size_t size, bool last) {
        do {
            const int piece = static_cast<int>(std::min<std::size_t>(size, INT_MAX / 2));
            const XML_Status status = XML_Parse(parser, data, piece, last && piece == int(size));
            if (pending)
                std::rethrow_exception(pending);
            if (doctypeSeen)
                throw WorkbookError(
                    "Die Datei \"" + fileName + "\" wird nicht gelesen: der Teil \"" + partName +
                    "\" enthält eine DOCTYPE-Deklaration, die in einer Arbeitsmappe nicht "
                    "vorkommt.");
            if (status != XML_STATUS_OK) {
                if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY)
                    throw std::bad_alloc();
                if (XML_GetErrorCode(parser) == XML_ERROR_UNKNOWN_ENCODING)
                    throw WorkbookError("Die Datei \"" + fileName +
                                        "\" kann nicht gelesen werden: der Teil \"" + partName +
                                        "\" ist in der Zeichenkodierung \"" + unknownEncoding +
                                        "\" geschrieben, die nicht unterstützt wird.");
                notXml();
            }
            fed += static_cast<std::uint64_t>(piece);
            data += piece;
            size -= static_cast<std::size_t>(piece);
        } while (size > 0);
        if (unparsed() > kMaxTokenBytes)
            tokenTooLarge();
    }
};

XmlStreamParser::XmlStreamParser(XmlStreamHandler& handler, std::string fileName,
                                 std::string partName)
    : impl_(std::make_unique<Impl>(handler, std::move(fileName), std::move(partName))) {
    // Namespaces are resolved here rather than by expat, which would build and copy the expanded
    // name of every element and prefixed attribute only for the handlers to split it again.
    impl_->parser = XML_ParserCreate(nullptr);
    if (!impl_->parser)
        throw std::bad_alloc();
    XML_SetUserData(impl_->parser, impl_.get());
    XML_SetElementHandler(impl_->parser, &Impl::onStart, &Impl::onEnd);
    XML_SetCharacterDataHandler(impl_->parser, &Impl::onText);
    XML_SetStartDoctypeDeclHandler(impl_->parser, &Impl::onDoctype);
    XML_SetEntityDeclHandler(impl_->parser, &Impl::onEntityDecl);
    XML_SetUnknownEncodingHandler(impl_->parser, &Impl::onUnknownEncoding, impl_.get());
    XML_SetParamEntityParsing(impl_->parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlStreamParser::~XmlStreamParser() {
    if (impl_ && impl_->parser)
        XML_ParserFree(impl_->parser);
}

void XmlStreamParser::feed(std::string_view chunk) {
    if (!chunk.empty())
        impl_->feed(chunk);
}

void XmlStreamParser::finish() {
    impl_->run(impl_->held.data(), impl_->held.size(), true);
    impl_->held.clear();
}

void XmlStreamParser::parse(std::string_view document, XmlStreamHandler& handler,
                            const std::string& fileName, const std::string& partName) {
    XmlStreamParser parser(handler, fileName, partName);
    parser.feed(document);
    parser.finish();
}

} // namespace pairsheet::formats::package
