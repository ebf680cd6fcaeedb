/*
 * Builds a multipart body in two passes: the first checks the header values of the sections, the
 * second writes them to a shared buffer, from which the result is copied. One bad section
 * therefore refuses the whole form before anything is written.
 */
#include "content/http/NetworkUtil.h"

#include "foundation/debug/Debug.h"

namespace BX::Util {
namespace {

// Shared by every multipart encoding; cleared at the start of each and copied out.
std::vector<uint8_t>& SerializeBuffer() {
    static std::vector<uint8_t> buffer = [] {
        std::vector<uint8_t> b;
        b.reserve(4096);
        return b;
    }();
    return buffer;
}

void Append(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Name and file name stand between double quotes, so a quote inside would end them early. The
// content type is written bare and may hold quotes, as in charset="utf-8".
bool IsSafeHeaderValue(std::string_view value, bool quoted) {
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
        if (quoted && c == '"') return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> NetworkUtil::SerializeFormSections(
    const std::vector<engine::MultipartFormSection>& sections) {
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto& s = sections[i];
        if (!IsSafeHeaderValue(s.sectionName, true) || !IsSafeHeaderValue(s.fileName, true) ||
            !IsSafeHeaderValue(s.contentType, false)) {
            Debug::LogErrorFormat(
                "[NetworkUtil] Form section {0} refused: its name, file name or content type holds CR, LF, NUL or a "
                "double quote",
                i);
            return std::nullopt;
        }
    }
    std::vector<uint8_t>& out = SerializeBuffer();
    // clear keeps the capacity, so later forms up to the largest size so far need no growth here.
    out.clear();
    for (const auto& s : sections) {
        Append(out, "--");
        Append(out, boundary);
        Append(out, "\r\n");
        Append(out, "Content-Disposition: form-data");
        if (!s.sectionName.empty()) {
            Append(out, "; name=\"");
            Append(out, s.sectionName);
            Append(out, "\"");
        }
        if (!s.fileName.empty()) {
            Append(out, "; filename=\"");
            Append(out, s.fileName);
            Append(out, "\"");
        }
        Append(out, "\r\n");
        if (!s.contentType.empty()) {
            Append(out, "Content-Type: ");
            Append(out, s.contentType);
            Append(out, "\r\n");
        }
        // This empty line ends the section's headers and is needed even when no content type was
        // written.
        Append(out, "\r\n");
        out.insert(out.end(), s.sectionData.begin(), s.sectionData.end());
        Append(out, "\r\n");
    }
    Append(out, "--");
    Append(out, boundary);
    // The two extra dashes mark the end of the form; a boundary without them would announce
    // another section.
    Append(out, "--\r\n");
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace BX::Util
