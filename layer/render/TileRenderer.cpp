#include "layer/render/TileRenderer.h"

#include <algorithm>

#include "layer/render/DrawingContext.h"
#include "layer/render/EffectRenderer.h"
#include "layer/render/ObjectPainter.h"
#include "memo/EffectObject.h"

namespace layer {

namespace {

// Rounds of following effects back through effects below them; each round only grows the
// area, and it is bounded by the page pixels, so a few rounds settle any real page.
constexpr int kMaxSourceRounds = 8;
// Pixels drawn around the clip and thrown away (see render).
constexpr std::int64_t kEdgeMargin = 2;

const memo::EffectObject* as_effect(const memo::MemoObject* object) {
    return object->TypeId() == memo::kEffect ? static_cast<const memo::EffectObject*>(object) : nullptr;
}

bool has_effect_in(const std::vector<const memo::MemoObject*>& objects, const Box& area) {
    for (const memo::MemoObject* object : objects) {
        const memo::EffectObject* effect = as_effect(object);
        if (effect == nullptr) continue;
        const EffectArea e = EffectArea::of(*effect);
        if (e.paints() && e.rect.intersects(area)) return true;
    }
    return false;
}

}  // namespace

// The drawing of one tile whose clip meets an area effect. The effects read the page and the
// objects below them, so those are composed, opaque, over the part of the page the effects
// read (`composed_box`, inside the page pixels) while the tile itself is painted as usual.
class TileRenderer::Composition {
public:
    Composition(TileRenderer& owner, const PaintTarget& tile, const Box& tile_area, const Box& clip,
                const ObjectSource& objects, const PagePixels* page, RenderResult& result)
        : owner_(owner), tile_(tile), area_(tile_area), clip_(clip), objects_(objects), page_(page), result_(result) {}

    void run(DrawingContext& tile_context) {
        tile_.cr = tile_context.cr();
        const Box known = known_page();
        const Box composed_box = source_area(known);
        std::vector<const memo::MemoObject*> list;
        objects_.objects_touching(composed_box.unite(clip_), list);

        tarn::RasterImage composed;
        std::unique_ptr<DrawingContext> composed_context;
        PaintTarget composed_target;
        if (!composed_box.empty()) {
            composed = page_part(composed_box);
            composed_context = std::make_unique<DrawingContext>(composed, owner_.antialias_);
            composed_target = PaintTarget{composed_context->cr(), &composed, -composed_box.left, -composed_box.top,
                                          Box::sized(0, 0, composed_box.width(), composed_box.height()), true};
        }
        // Objects after the last effect never feed an effect: the tile alone gets them.
        // Objects under a rectangular effect that covers the whole clip never show in the
        // tile: only the composition gets them.
        std::size_t last_effect = 0, covered = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const memo::EffectObject* effect = as_effect(list[i]);
            if (effect == nullptr) continue;
            last_effect = i;
            const EffectArea e = EffectArea::of(*effect);
            if (e.paints() && e.shape == memo::EffectObject::kRectArea && e.rect.contains(clip_) &&
                composed_box.contains(clip_))
                covered = i;
        }

        for (std::size_t i = 0; i < list.size(); ++i) {
            const memo::MemoObject& object = *list[i];
            const bool feeds_effect = composed_context && i < last_effect;
            if (const memo::EffectObject* effect = as_effect(&object)) {
                if (i >= covered) paint_effect(*effect, composed, composed_box, tile_context);
            } else if (i >= covered) {
                owner_.painter_->paint(object, tile_);
                if (tile_context.recover()) tile_.cr = tile_context.cr();
            }
            if (feeds_effect) {
                owner_.painter_->paint(object, composed_target);
                if (composed_context->recover()) composed_target.cr = composed_context->cr();
            }
        }
    }

private:
    Box known_page() const {
        if (page_ == nullptr) return {};
        const tarn::RasterImage& image = page_->image();
        const Box r = page_->page_rect();
        return r.intersect(Box::sized(r.left, r.top, image.width(), image.height()));
    }

    // The page area the effects touching the clip read, followed back through the effects
    // below them, inside what the page pixels show.
    Box source_area(const Box& known) const {
        if (known.empty()) return {};
        Box need = clip_;
        for (int round = 0; round < kMaxSourceRounds; ++round) {
            std::vector<const memo::MemoObject*> around;
            objects_.objects_touching(need, around);
            Box grown = need;
            for (auto it = around.rbegin(); it != around.rend(); ++it) {
                const memo::EffectObject* effect = as_effect(*it);
                if (effect == nullptr) continue;
                const EffectArea e = EffectArea::of(*effect);
                if (e.paints()) grown = grown.unite(effect_source_area(e, e.rect.intersect(grown)));
            }
            grown = grown.intersect(known.unite(clip_));
            if (grown == need) break;
            need = grown;
        }
        return need.intersect(known);
    }

    // The page pixels of the box, opaque.
    tarn::RasterImage page_part(const Box& box) const {
        const Box r = page_->page_rect();
        tarn::RasterImage part(static_cast<std::int32_t>(box.width()), static_cast<std::int32_t>(box.height()));
        part.copy_rect(0, 0, part.width(), part.height(), page_->image(), static_cast<std::int32_t>(box.left - r.left),
                       static_cast<std::int32_t>(box.top - r.top));
        for (std::int32_t y = 0; y < part.height(); ++y) {
            std::uint8_t* p = part.pixel(0, y);
            for (std::int32_t x = 0; x < part.width(); ++x) p[x * 4 + 3] = 255;
        }
        return part;
    }

    void paint_effect(const memo::EffectObject& effect, const tarn::RasterImage& composed, const Box& composed_box,
                      DrawingContext& tile_context) {
        const EffectArea e = EffectArea::of(effect);
        if (!e.paints()) return;
        const Box dest = e.rect.intersect(clip_);
        if (dest.empty()) return;
        if (!composed_box.contains(dest)) {
            result_.needs_page_pixels = true;
            result_.missing = result_.missing.unite(dest);
        }
        const Box computable = dest.intersect(composed_box);
        if (computable.empty()) return;
        tarn::RasterImage pixels;
        compute_effect(e, composed, composed_box, computable, pixels);
        tile_context.flush();
        write_effect(e, pixels, computable, *tile_.pixels, area_, clip_);
        cairo_surface_mark_dirty(cairo_get_target(tile_context.cr()));
    }

    TileRenderer& owner_;
    PaintTarget tile_;
    Box area_;
    Box clip_;
    const ObjectSource& objects_;
    const PagePixels* page_;
    RenderResult& result_;
};

TileRenderer::TileRenderer(const StampLibrary* stamps) : painter_(std::make_unique<ObjectPainter>(stamps)) {}

TileRenderer::~TileRenderer() = default;

RenderResult TileRenderer::render(tarn::RasterImage& tile, const Box& area, const Box& clip, const ObjectSource& objects,
                                  const PagePixels* page) {
    RenderResult result;
    if (area.empty() || area.width() > kMaxTileSide || area.height() > kMaxTileSide) return result;
    if (tile.width() != area.width() || tile.height() != area.height())
        tile.create(static_cast<std::int32_t>(area.width()), static_cast<std::int32_t>(area.height()));
    const Box c = clip.intersect(area);
    if (c.empty()) return result;
    const Box local = c.offset(-area.left, -area.top);

    // cairo's coverage of the last pixels before a clip or surface edge differs slightly
    // from that of the same pixels inside a larger area, which would show as seams between
    // tiles and around repainted parts. So the clip is drawn with a margin into a picture
    // of its own and only the clip is kept.
    const Box work_box = c.inflate(kEdgeMargin);
    std::vector<const memo::MemoObject*> list;
    objects.objects_touching(work_box, list);
    if (list.empty()) {
        clear_pixels(tile, local);
        return result;
    }
    tarn::RasterImage work(static_cast<std::int32_t>(work_box.width()), static_cast<std::int32_t>(work_box.height()));
    {
        DrawingContext context(work, antialias_);
        PaintTarget target{context.cr(), &work, -work_box.left, -work_box.top,
                           Box::sized(0, 0, work_box.width(), work_box.height()), false};
        if (has_effect_in(list, work_box)) {
            Composition(*this, target, work_box, work_box, objects, page, result).run(context);
            result.missing = result.missing.intersect(c);
            result.needs_page_pixels = !result.missing.empty();
        } else {
            for (const memo::MemoObject* object : list) {
                painter_->paint(*object, target);
                if (context.recover()) target.cr = context.cr();
            }
        }
    }
    unpremultiply_pixels(work, Box::sized(kEdgeMargin, kEdgeMargin, c.width(), c.height()));
    tile.copy_rect(static_cast<std::int32_t>(local.left), static_cast<std::int32_t>(local.top),
                   static_cast<std::int32_t>(c.width()), static_cast<std::int32_t>(c.height()), work,
                   static_cast<std::int32_t>(kEdgeMargin), static_cast<std::int32_t>(kEdgeMargin));
    return result;
}

}  // namespace layer
