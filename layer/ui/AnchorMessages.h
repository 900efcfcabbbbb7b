#pragma once

#include <glib.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "layer/anchor/PageText.h"
#include "layer/edit/FrameDocument.h"
#include "memo/Geometry.h"

namespace layer {

// The anchor messages between the browser and our web process extension (LayerMessages.h:
// kText, kBoxes, kAnchor): requests built, replies read. A reply comes from a web process,
// which runs pages: anything of the wrong type, of the wrong count or out of bounds reads
// as no answer (nullopt), never as part of one. Builders return new floating GVariants.
// Any thread.

GVariant* text_request(DocumentId document);
std::optional<DocumentText> read_text_reply(GVariant* reply);

// Ranges and paths past the message's bounds are not asked (the answer then misses them,
// and the asker treats it as no answer).
GVariant* boxes_request(DocumentId document, std::uint32_t text_generation, const BoxRequest& request);
// `request` is what was asked; an answer for another text generation holds only that.
std::optional<BoxAnswer> read_boxes_reply(GVariant* reply, const BoxRequest& request);

GVariant* anchor_request(DocumentId document, const std::vector<memo::Point>& points);
// One entry per point asked, or nullopt.
std::optional<std::vector<RecordedPoint>> read_anchor_reply(GVariant* reply, std::size_t points);

}  // namespace layer
