#include "XmlStreamParser.h"

#include "WorkbookError.h"

#include <expat.h>

#include <climits>
#include <cstdint>
#include <exception>
#include <new>

namespace pairsheet::format_package {

using workbook::WorkbookError;

namespace {

// Separates namespace URI and local name in expat's names. It cannot occur in either: #x1 is
// not a legal XML 1.0 character.
constexpr char kSeparator = '\x01';

// The largest single piece of markup (a start tag with its attributes, a comment) a part may
// hold: expat keeps such a token whole until its end. Far above the 32,767 characters of a cell.
// Text is not a token: expat hands it on in pieces as it arrives.
constexpr std::uint64_t kMaxTokenBytes = std::uint64_t{32} << 20;

XmlName splitName(const XML_Char* raw) {
    const std::string_view full(raw);
    const std::size_t at = full.rfind(kSeparator);
    if (at == std::string_view::npos)
        return {{}, full};
    return {full.substr(0, at), full.substr(at + 1)};
}

} // namespace

const std::string_view* XmlAttributes::find(std::string_view uri, std::string_view local) const {
    for (const XmlAttribute& attribute : list_)
        if (attribute.name.local == local && attribute.name.uri == uri)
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
    std::vector<XmlAttribute> attributes;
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
        self->guarded([&] {
            // A start tag that ended within the bytes of one call was never seen unfinished.
            if (static_cast<std::uint64_t>(XML_GetCurrentByteCount(self->parser)) > kMaxTokenBytes)
                self->tokenTooLarge();
            self->attributes.clear();
            for (const XML_Char** at = attrs; *at; at += 2)
                self->attributes.push_back({splitName(at[0]), std::string_view(at[1])});
            self->handler.startElement(splitName(name), XmlAttributes(self->attributes));
        });
    }

    static void onEnd(void* data, const XML_Char* name) {
        auto* self = static_cast<Impl*>(data);
        self->guarded([&] { self->handler.endElement(splitName(name)); });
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

    std::string place() const {
        return "(Zeile " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", Spalte " +
               std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ")";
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
                throw WorkbookError("Die Datei \"" + fileName + "\" ist beschädigt: der Teil \"" +
                                    partName + "\" ist kein gültiges XML " + place() + ".");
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
    impl_->parser = XML_ParserCreateNS(nullptr, kSeparator);
    if (!impl_->parser)
        throw std::bad_alloc();
    XML_SetUserData(impl_->parser, impl_.get());
    XML_SetElementHandler(impl_->parser, &Impl::onStart, &Impl::onEnd);
    XML_SetCharacterDataHandler(impl_->parser, &Impl::onText);
    XML_SetStartDoctypeDeclHandler(impl_->parser, &Impl::onDoctype);
    XML_SetEntityDeclHandler(impl_->parser, &Impl::onEntityDecl);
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

} // namespace pairsheet::format_package
