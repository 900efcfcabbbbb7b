/*
 * Paints one memo object into a cairo target by double dispatch. paint checks the object's bounds
 * against the clip, clips the context, stores the target, and lets the object call back into the
 * visit overload for its kind. Each drawing overload hands the object to the renderer for that
 * kind. Effects instead transform in place the pixels already in the target.
 */
#include "layer/render/ObjectPainter.h"

#include "layer/render/EffectRenderer.h"
#include "layer/render/PaintBounds.h"
#include "layer/render/PhotoRenderer.h"
#include "layer/render/PrimitiveRenderer.h"
#include "layer/render/StampRenderer.h"
#include "layer/render/StrokeRenderer.h"
#include "layer/render/TextBoxRenderer.h"
#include "memo/EffectObject.h"

namespace layer {

ObjectPainter::ObjectPainter(const StampLibrary* stamps) : stamps_(stamps) {}

ObjectPainter::~ObjectPainter() = default;

bool ObjectPainter::paint(const memo::MemoObject& object, const PaintTarget& target) {
    // Returns false, without touching cairo, when the clip is empty or the object's device bounds
    // miss it.
    if (target.clip.empty() || !target.to_device(paint_bounds(object)).intersects(target.clip)) return false;
    cairo_t* cr = target.cr;
    cairo_save(cr);
    // A leftover path would merge into the clip rectangle, so it is cleared first.
    cairo_new_path(cr);
    cairo_rectangle(cr, static_cast<double>(target.clip.left), static_cast<double>(target.clip.top),
                    static_cast<double>(target.clip.width()), static_cast<double>(target.clip.height()));
    cairo_clip(cr);
    // target_ points at the caller's target only while accept runs.
    target_ = &target;
    object.accept(*this);
    target_ = nullptr;
    cairo_restore(cr);
    return true;
}

void ObjectPainter::visit(const memo::StrokeObject& object) { draw_stroke(object, *target_, brushes_); }

void ObjectPainter::visit(const memo::TextBoxObject& object) { draw_text_box(object, *target_, text_); }

void ObjectPainter::visit(const memo::StampObject& object) { draw_stamp(object, *target_, stamps_); }

void ObjectPainter::visit(const memo::PhotoObject& object) { draw_photo(object, *target_); }

void ObjectPainter::visit(const memo::PrimitiveObject& object) { draw_primitive(object, *target_); }

void ObjectPainter::visit(const memo::EffectObject& object) {
    const PaintTarget& t = *target_;
    // An effect transforms the page pixels under it; a target without them leaves the effect
    // unpainted.
    if (!t.holds_page || t.pixels == nullptr) return;
    // The target already holds the page and every object below the effect: transform in
    // place (through a copy of the result, since the transforms read their neighbours).
    const EffectArea effect = EffectArea::of(object, t.origin_x, t.origin_y);
    const Box whole = Box::sized(0, 0, t.pixels->width(), t.pixels->height());
    const Box dest = effect.rect.intersect(t.clip).intersect(whole);
    if (dest.empty() || !effect.paints()) return;
    cairo_surface_t* surface = cairo_get_target(t.cr);
    // Pending cairo drawing of the lower objects must reach the raw pixels before the effect reads
    // them.
    cairo_surface_flush(surface);
    tarn::RasterImage result;
    // whole serves as both source box and target box, since the effect reads and writes the same
    // image.
    compute_effect(effect, *t.pixels, whole, dest, result);
    write_effect(effect, result, dest, *t.pixels, whole, t.clip);
    // Tells cairo that the pixels changed outside its own drawing.
    cairo_surface_mark_dirty(surface);
}

}  // namespace layer
