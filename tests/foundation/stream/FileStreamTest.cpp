/*
 * Tests file streams on real files in a temporary folder: open errors, truncating writes, text
 * output and chunk lengths checked against the file size. Also tests the atomic file stream, which
 * keeps the target unchanged until commit and leaves it untouched and no extra file behind when it
 * is destroyed without one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/Chunk.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"
#include "support/TempDir.h"

using namespace tarn;
using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::write_file_bytes;

TEST(FileStream, MissingFileRaisesPathAndOpenError) {
    TempDir dir;
    std::string path = dir.file("missing.bin");
    try {
        FileStream f(path, Read | Binary);
        FAIL();
    } catch (const IOException& e) {
        // The message is the path, a colon and the error text, ending with a newline.
        EXPECT_EQ(std::string(e.what()), path + ": file open error\n");
    }
    FileStream closed;
    // open reports failure by returning false, whereas the constructor throws.
    EXPECT_FALSE(closed.open(path, Read | Binary));
    EXPECT_FALSE(closed.open(dir.path(), Read | Binary)) << "a folder is no file";
}

TEST(FileStream, WriteTruncatesAndReadsBack) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    // The old content is longer than the new, so a leftover tail would show if the write did not
    // truncate the file.
    write_file_bytes(path, "old content that is long");
    {
        FileStream f(path, Write | Binary);
        f << std::uint32_t{0x11223344};
    }
    EXPECT_EQ(read_file_bytes(path), "\x44\x33\x22\x11");
    FileStream f(path, Read | Binary);
    std::uint32_t v = 0, after = 9;
    f >> v >> after;
    EXPECT_EQ(v, 0x11223344u);
    EXPECT_EQ(after, 9u) << "end of file leaves the value unchanged";
    EXPECT_TRUE(f.eof());
}

TEST(FileStream, TextModeWritesSettingsStyleLines) {
    TempDir dir;
    std::string path = dir.file("s.xml");
    {
        FileStream f(path, Write | Text);
        f.set_text_mode(true);
        f << "<a value=\"" << std::int32_t{42} << "\"/>\r\n";
    }
    EXPECT_EQ(read_file_bytes(path), "<a value=\"42\"/>\r\n");
}

TEST(FileStream, ChunkLengthIsCheckedAgainstTheFileSize) {
    TempDir dir;
    std::string path = dir.file("cut.pmo");
    MemoryStream full;
    Chunk c(make_tag("PACK"));
    std::string body(10000, 'q');
    c.payload().write(body.data(), body.size());
    write_chunk(full, c);
    std::string bytes(full.bytes());
    // Every cut of the file either ends cleanly (cut header) or is rejected; none crashes.
    for (std::size_t cut : {0u, 3u, 8u, 9u, 4104u, 10007u}) {
        write_file_bytes(path, bytes.substr(0, cut));
        FileStream f(path, Read | Binary);
        Chunk back;
        if (cut < 8)
            EXPECT_FALSE(read_chunk(f, back)) << cut;
        else
            EXPECT_THROW(read_chunk(f, back), IOException) << cut;
    }
    write_file_bytes(path, bytes);
    FileStream f(path, Read | Binary);
    Chunk back;
    ASSERT_TRUE(read_chunk(f, back));
    EXPECT_EQ(back.payload().unread(), body.size());
}

TEST(AtomicFileStream, CommitReplacesAndAbandonLeavesTheOldFile) {
    TempDir dir;
    std::string path = dir.file("memo.pmo");
    write_file_bytes(path, "old");
    {
        AtomicFileStream f(path);
        f << "new and longer";
        EXPECT_EQ(read_file_bytes(path), "old") << "nothing visible before commit";
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(read_file_bytes(path), "new and longer");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // After the commit, the replaced file has the mode 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    {
        AtomicFileStream f(path);
        f << "half writ";
        // destroyed without commit, as after an exception
    }
    EXPECT_EQ(read_file_bytes(path), "new and longer");
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    // Counting the folder's entries shows that the abandoned stream removed its temporary file.
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
    // A path in a folder that does not exist makes the constructor throw at once.
    EXPECT_THROW(AtomicFileStream(dir.file("no/such/folder/x")), IOException);
}
