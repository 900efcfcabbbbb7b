#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/util/DisplayText.h"
#include "layer/anchor/AnchorText.h"
#include "layer/anchor/PageText.h"
#include "memo/Geometry.h"

namespace layer_testing {

// A page of text as a monospace layout: character i of the text stands in column
// i % columns of line i / columns, in a cell of `cell_width` x `line_height` from
// (left, top). A picture (element "img#photo") stands at `picture`. Changing `columns`
// or the cell size is a width or text size change; changing the text is an edit (its text
// generation counts up). It answers the layer's anchor requests as the page script does.
class TextPage {
public:
    std::u32string text;
    std::int32_t columns = 80;
    std::int32_t cell_width = 8;
    std::int32_t line_height = 16;
    std::int32_t left = 20;
    std::int32_t top = 100;
    memo::Rect picture{680, 100, 780, 200};
    bool block_gone = false;  // the paragraph itself was removed
    std::uint32_t text_generation = 1;
    std::uint32_t layout_generation = 1;

    void set_text(const std::string& utf8) {
        text = layer::AnchorText::decode(utf8);
        ++text_generation;
        ++layout_generation;
    }
    void relayout(std::int32_t new_columns, std::int32_t width, std::int32_t height) {
        columns = new_columns;
        cell_width = width;
        line_height = height;
        ++layout_generation;
    }

    memo::Rect char_box(std::size_t i) const {
        const auto col = static_cast<std::int32_t>(i % static_cast<std::size_t>(columns));
        const auto line = static_cast<std::int32_t>(i / static_cast<std::size_t>(columns));
        const std::int32_t x = left + col * cell_width;
        const std::int32_t y = top + line * line_height;
        return {x, y, x + cell_width, y + line_height};
    }
    // Where the first occurrence of `words` (UTF-8) starts.
    std::size_t index_of(const std::string& words) const {
        return text.find(layer::AnchorText::decode(words));
    }
    memo::Rect box_of(const std::string& words) const { return char_box(index_of(words)); }
    memo::Rect block() const {
        const std::int32_t lines = static_cast<std::int32_t>((text.size() + columns - 1) / columns);
        return {left, top, left + columns * cell_width, top + lines * line_height};
    }

    layer::DocumentText document_text() const {
        std::string utf8;
        for (char32_t c : text) tarn::append_utf8(utf8, c);
        return {text_generation, layout_generation, utf8};
    }

    layer::BoxAnswer boxes(std::uint32_t generation, const layer::BoxRequest& request) const {
        layer::BoxAnswer answer;
        answer.text_generation = text_generation;
        if (generation != text_generation) return answer;
        for (const auto& range : request.ranges) {
            answer.first.push_back(range.start < text.size() ? char_box(range.start) : memo::Rect{});
            std::vector<memo::Rect> lines;
            if (range.lines)
                for (std::size_t i = range.start; i < range.end && i < text.size(); ++i) {
                    const memo::Rect box = char_box(i);
                    if (!lines.empty() && lines.back().top == box.top)
                        lines.back().right = box.right;
                    else
                        lines.push_back(box);
                }
            answer.lines.push_back(std::move(lines));
        }
        for (const std::string& path : request.css) {
            if (path == "img#photo")
                answer.elements.push_back(picture);
            else if (path == "body > p" && !block_gone)
                answer.elements.push_back(block());
            else
                answer.elements.push_back(std::nullopt);
        }
        return answer;
    }

    // What lies under each point: the character whose cell holds it and 32 characters from
    // it, or the picture, or the text block.
    std::vector<layer::RecordedPoint> anchors(const std::vector<memo::Point>& points) const {
        std::vector<layer::RecordedPoint> found;
        for (const memo::Point& p : points) {
            layer::RecordedPoint point;
            const memo::Rect area = block();
            if (picture.contains(p)) {
                point.css = "img#photo";
                point.element = {picture.left, picture.top, picture.right - picture.left,
                                 picture.bottom - picture.top};
                point.offset = {p.x - picture.left, p.y - picture.top};
            } else {
                point.css = "body > p";
                point.element = {area.left, area.top, area.right - area.left, area.bottom - area.top};
                point.offset = {p.x - area.left, p.y - area.top};
                const std::int32_t col = (p.x - left) / cell_width;
                const std::int32_t line = (p.y - top) / line_height;
                if (p.x >= left && p.y >= top && col < columns) {
                    const std::size_t at = static_cast<std::size_t>(line) * columns + col;
                    if (at + 8 <= text.size()) {
                        point.text = true;
                        point.start = static_cast<std::uint32_t>(at);
                        point.end = static_cast<std::uint32_t>(std::min(at + 32, text.size()));
                        point.exact = utf8(at, point.end);
                        point.prefix = utf8(at >= 32 ? at - 32 : 0, at);
                        point.suffix = utf8(point.end, std::min<std::size_t>(point.end + 32, text.size()));
                        const memo::Rect box = char_box(at);
                        point.offset = {p.x - box.left, p.y - box.top};
                    }
                }
            }
            found.push_back(std::move(point));
        }
        return found;
    }

private:
    std::string utf8(std::size_t from, std::size_t to) const {
        std::string out;
        for (std::size_t i = from; i < to && i < text.size(); ++i) tarn::append_utf8(out, text[i]);
        return out;
    }
};

}  // namespace layer_testing
