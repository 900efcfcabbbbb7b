/*
 * Covers saving a page's memos to one file: which addresses a frame tree yields and in what order,
 * how their packages are written and read back, what a failed write leaves behind, and how a page
 * title becomes a file stem. Packages come from a local memo store in a temporary folder and are
 * read back with read_memo_file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/stream/FileStream.h"
#include "layer/export/PageMemoFile.h"
#include "memo/MemoFile.h"
#include "memo/StampObject.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

using layer::FrameDocument;

namespace {

FrameDocument document(std::string url, std::vector<FrameDocument> frames = {}) {
    FrameDocument d;
    d.url = std::move(url);
    d.frames = std::move(frames);
    return d;
}

// Members are built in declaration order, so the temporary folder exists before the constructor
// body creates the memo subfolder and opens the store on it.
struct Store {
    testing_support::TempDir dir;
    testing_support::NullStoreHost host;
    std::unique_ptr<memo::LocalMemoStore> store;

    Store() {
        std::filesystem::create_directories(dir.file("memo"));
        store = std::make_unique<memo::LocalMemoStore>(dir.file("memo"), host);
    }
    // The true argument makes the store create the address's package when it has none; the empty
    // stamp objects only give the package an object count to check later.
    void add(const std::string& address, int objects) {
        memo::MemoPackage* package = store->package_for(address, true);
        for (int i = 0; i < objects; ++i) package->add_object(std::make_unique<memo::StampObject>());
    }
};

std::vector<std::unique_ptr<memo::MemoPackage>> read_back(const std::string& path) {
    tarn::FileStream in(path, tarn::Read | tarn::Binary);
    return memo::read_memo_file(in);
}

}  // namespace

// The frame without an address is skipped, so five documents yield four addresses.
TEST(PageMemoFile, TopDocumentFirstThenFramesDepthFirst) {
    const FrameDocument top = document(
        "http://t/", {document("http://a/", {document("http://a1/"), document("")}), document("http://b/")});
    EXPECT_EQ(layer::page_memo_addresses(top),
              (std::vector<std::string>{"http://t/", "http://a/", "http://a1/", "http://b/"}));
}

TEST(PageMemoFile, WritesEveryPackageInOrderWithEmptyOnesForPagesWithoutMemos) {
    Store s;
    s.add("http://t/", 2);
    s.add("http://b/", 1);
    const std::string path = s.dir.file("page.pmo");
    ASSERT_TRUE(layer::write_page_memo_file(path, {"http://t/", "http://a/", "http://b/"}, *s.store));

    const auto packages = read_back(path);
    ASSERT_EQ(packages.size(), 3u);
    const struct {
        std::string address;
        std::size_t objects;
    } expected[] = {{"http://t/", 2}, {"http://a/", 0}, {"http://b/", 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(packages[i]->address, expected[i].address);
        EXPECT_EQ(packages[i]->object_count(), expected[i].objects);
    }
    EXPECT_EQ(s.store->package_for("http://a/", false), nullptr);  // the store gained nothing
}

TEST(PageMemoFile, AFailedWriteKeepsTheOldFile) {
    Store s;
    s.add("http://t/", 1);
    // A name that leaves no room for the temporary file beside it fails even for root.
    const std::string path = s.dir.file(std::string(250, 'p'));
    testing_support::write_file_bytes(path, "old");
    EXPECT_FALSE(layer::write_page_memo_file(path, {"http://t/"}, *s.store));
    EXPECT_EQ(testing_support::read_file_bytes(path), "old");
    EXPECT_FALSE(layer::write_page_memo_file(s.dir.file("no-folder/x.pmo"), {"http://t/"}, *s.store));
}

TEST(PageMemoFile, FileStemDropsCharactersFileNamesCannotHold) {
    const struct {
        std::string title, stem;
    } cases[] = {
        {"a/b:c", "abc"},
        {"\\/:?*<>|", ""},
        {"メモ: 今日?", "メモ 今日"},
        {"plain title.html", "plain title.html"},
    };
    // Slash, backslash, colon, question mark, star, angle brackets and bar are removed, while
    // spaces, dots and non-ASCII letters stay; a title made only of removed characters gives an
    // empty stem.
    for (const auto& c : cases) EXPECT_EQ(layer::memo_file_stem(c.title), c.stem) << c.title;
}
