/*
 * Asks fontconfig for the family names of outline fonts twice, once limited to fonts covering
 * Japanese and once without a limit. The list is the Japanese set in sorted order, followed by the
 * remaining families in sorted order. It is built once in a function-local static. The unique_ptr
 * deleters release each fontconfig object on every return path.
 */
#include "layer/ui/FontFaces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <set>

namespace layer {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// The family names of the outline fonts, of those covering Japanese when `japanese`.
std::set<std::string> families(bool japanese) {
    std::set<std::string> names;
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!pattern) return names;
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    // With FC_LANG "ja" in the pattern, fontconfig keeps only fonts whose language coverage
    // includes Japanese.
    if (japanese) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return names;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // Only the first family name of each font is taken; the set merges the many styles of one
        // family into one entry.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
            names.insert(reinterpret_cast<const char*>(family));
    }
    return names;
}

}  // namespace

const std::vector<std::string>& font_faces() {
    static const std::vector<std::string> faces = [] {
        std::vector<std::string> list;
        const std::set<std::string> japanese = families(true);
        list.assign(japanese.begin(), japanese.end());
        // Japanese {A, B} and all {A, B, C} give A, B, C.
        for (const std::string& name : families(false))
            if (!japanese.contains(name)) list.push_back(name);
        return list;
    }();
    return faces;
}

}  // namespace layer
