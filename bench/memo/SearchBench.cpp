// Memo text search on a generated store of 100,000 packages with Japanese and English text
// (seeded, written here into a temporary folder): the index against a sequential scan of the
// decoded texts in memory and against a scan of the package files (what answering without an
// index takes), in the same run. Prints the build time, the index size against the decoded
// text, the median query time of a 2-character and a 5-character Japanese query and of an
// English word, and the median time of one package's index update. The browser's index is
// the same, but an update starts from the written file's bytes and a result shows the lines
// that matched, read from each page's file: both are measured beside the server's figures.
// Run: build/bin/bench_memo_search [PACKAGES] [FOLDER]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/FileName.h"
#include "foundation/util/ShiftJis.h"
#include "memo/LocalMemoIndex.h"
#include "memo/MemoFile.h"
#include "memo/PackageCache.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"
#include "memo/search/MemoSearchIndex.h"
#include "memo/search/SearchText.h"
#include "memo/search/SqliteDatabase.h"
#include "memo/search/SqliteStatement.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Words as memos use them: common ones often, a long tail rarely (Zipf-like picks).
const std::vector<std::string> kJapanese = {
    "会議",     "議事録",   "資料",         "確認",         "お願いします", "今日",     "明日",   "来週",
    "予定",     "変更",     "担当",         "報告",         "締め切り",     "修正",     "検討",   "対応",
    "問題",     "課題",     "完了",         "未完了",       "重要",         "メモ",     "ページ", "記事",
    "参考",     "リンク",   "あとで読む",   "要約",         "ここ",         "この部分", "間違い", "正しい",
    "数字",     "表",       "図",           "説明",         "わかりやすい", "難しい",   "質問",   "回答",
    "東京",     "大阪",     "営業",         "開発",         "設計",         "試験",     "品質",   "価格",
    "見積もり", "契約",     "顧客",         "連絡",         "電話",         "メール",   "送る",   "受け取る",
    "共有",     "チーム",   "プロジェクト", "スケジュール", "進捗",         "遅れ",     "早め",   "注意",
    "大事",     "気になる", "面白い",       "新しい",       "古い",         "更新",     "削除",   "追加",
    "比較",     "結果",     "原因",         "理由",         "方法",         "手順",     "例",     "が",
    "は",       "を",       "に",           "で",           "と",           "の",       "も",     "から",
    "まで",     "です",     "ます",         "した",         "する",
};
const std::vector<std::string> kEnglish = {
    "the",      "meeting",  "notes",  "todo",      "review",   "page",   "link",   "project",  "design",
    "memo",     "share",    "server", "browser",   "fix",      "later",  "check",  "price",    "release",
    "draft",    "read",     "this",   "important", "question", "answer", "update", "deadline", "team",
    "report",   "summary",  "issue",  "bug",       "feature",  "test",   "plan",   "budget",   "customer",
    "contract", "schedule", "idea",   "example",   "see",      "also",   "and",    "for",      "with",
    "about",    "next",     "week",   "today",     "tomorrow", "good",   "wrong",  "number",   "table",
};
const std::vector<std::string> kAuthors = {"山田", "佐藤", "鈴木", "高橋", "田中",  "伊藤", "渡辺", "中村",
                                           "小林", "加藤", "ann",  "bob",  "carol", "dave", "Eve",  "Frank"};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    const std::string& pick(const std::vector<std::string>& words) {
        // Rank r with weight 1/(r+1): a few words make most of the text.
        std::uniform_real_distribution<double> u(0, 1);
        const double x = std::pow(static_cast<double>(words.size()) + 1, u(random_)) - 1;
        return words[std::min(words.size() - 1, static_cast<std::size_t>(x))];
    }
    // A rare kanji compound: the long tail that makes trigrams many.
    std::string rare_word() {
        std::uniform_int_distribution<int> kanji(0x4E00, 0x4E00 + 2500);
        std::string word;
        for (int i = 0; i < 2; ++i) {
            const int c = kanji(random_);
            word += static_cast<char>(0xE0 | (c >> 12));
            word += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            word += static_cast<char>(0x80 | (c & 0x3F));
        }
        return word;
    }
    std::string line() {
        std::uniform_int_distribution<int> coin(0, 99);
        const int kind = coin(random_);
        std::string text;
        if (kind < 55) {
            for (int n = 4 + coin(random_) % 12; n > 0; --n)
                text += coin(random_) < 8 ? rare_word() : pick(kJapanese);
        } else if (kind < 90) {
            for (int n = 3 + coin(random_) % 10; n > 0; --n) {
                if (!text.empty()) text += ' ';
                std::string word = pick(kEnglish);
                if (coin(random_) < 15) word[0] = static_cast<char>(word[0] - 'a' + 'A');
                text += word;
            }
        } else {
            text = "http://example.test/" + pick(kEnglish) + "/" + std::to_string(coin(random_));
        }
        return text;
    }
    void fill(memo::MemoPackage& package, int number) {
        std::uniform_int_distribution<int> small(1, 3);
        package.address =
            "http://site" + std::to_string(number % 977) + ".test/page/" + std::to_string(number);
        package.time = 1700000000 + number * 60;
        for (int boxes = small(random_); boxes > 0; --boxes) {
            auto box = std::make_unique<memo::TextBoxObject>();
            std::string text;
            for (int lines = small(random_); lines > 0; --lines)
                text += (text.empty() ? "" : "\r\n") + line();
            box->text = tarn::to_sjis_with_references(text);
            box->set_owner(tarn::to_sjis(pick(kAuthors)));
            package.add_object(std::move(box));
        }
    }
    std::mt19937& random() { return random_; }

private:
    std::mt19937 random_;
};

std::uintmax_t file_size(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
    tarn::dlog().enable_from_environment("PELKO_DEBUG");
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string folder = argc > 2 ? argv[2] : "";
    const bool own_folder = folder.empty();
    if (own_folder) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelko-search-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    std::printf("store: %d packages in %s\n", count, folder.c_str());

    // The store. Files are written without syncing: the bench measures searching, not disks.
    Generator generator(20240611);
    std::vector<memo::PackageText> texts;
    std::vector<std::string> addresses;
    std::size_t decoded = 0;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        memo::MemoPackage package;
        generator.fill(package, i);
        std::ofstream(folder + "/" + tarn::package_file_name(package.address), std::ios::binary)
            << memo::PackageCache::bytes_of(package);
        texts.push_back(memo::PackageText::of(package));
        decoded += texts.back().body.size() + texts.back().authors.size();
        addresses.push_back(package.address);
    }
    std::printf("written in %.1f s; decoded text %.1f MB\n", ms_since(start) / 1000, decoded / 1e6);

    memo::MemoSearchIndex index(folder);
    start = Clock::now();
    if (!index.open()) {
        std::printf("the index could not be built\n");
        return 1;
    }
    std::printf("index built from the files in %.1f s\n", ms_since(start) / 1000);

    // A query of each kind. The rare pair is most likely in no memo: the short query's worst
    // case, a scan of every text. The second five characters open one of the store's lines.
    struct Query {
        const char* what;
        std::string text;
    };
    std::vector<Query> runs = {
        {"2-char Japanese, common", "資料"},    {"2-char Japanese, rare", generator.rare_word()},
        {"5-char Japanese, few", "締め切りを"}, {"5-char Japanese, many", ""},
        {"English word", "Deadline"},
    };
    for (const auto& text : texts)
        if (static_cast<unsigned char>(text.body[0]) >= 0xE3 &&
            memo::character_count(text.body.substr(0, 15)) == 5) {
            runs[3].text = text.body.substr(0, 15);
            break;
        }

    std::vector<double> index_medians;  // per query, for the browser's figures below
    std::printf("\n%-26s %8s %10s %10s %12s %9s %9s\n", "query (100 results)", "found", "index ms",
                "memory ms", "files ms", "%memory", "%files");
    for (const Query& query : runs) {
        const std::string wanted = memo::searchable_text(query.text);
        std::vector<double> indexed, scanned;
        std::size_t found = 0, matching = 0;
        for (int round = 0; round < 21; ++round) {
            start = Clock::now();
            found = index.search({query.text, false, 100}).size();
            indexed.push_back(ms_since(start));
            start = Clock::now();
            matching = 0;
            for (const auto& text : texts)
                if (text.body.find(wanted) != std::string::npos) ++matching;
            scanned.push_back(ms_since(start));
        }
        // The files once: reading and decoding 100,000 files is what an index saves.
        start = Clock::now();
        std::size_t file_matches = 0;
        std::vector<std::string> names;
        tarn::FileSystem::real().list(folder, names);
        for (const std::string& name : names) {
            if (!tarn::is_package_file_name(name)) continue;
            std::string bytes, error;
            if (!tarn::FileSystem::real().read_file(folder + "/" + name, bytes, error)) continue;
            memo::MemoPackage package;
            tarn::MemoryStream in(bytes);
            if (package.read(in) && memo::PackageText::of(package).body.find(wanted) != std::string::npos)
                ++file_matches;
        }
        const double files = ms_since(start);
        const double index_ms = median(indexed), memory_ms = median(scanned);
        index_medians.push_back(index_ms);
        std::printf("%-26s %8zu %10.3f %10.2f %12.0f %8.1f%% %8.2f%%   (%zu in all; %s)\n", query.what, found,
                    index_ms, memory_ms, files, 100 * index_ms / memory_ms, 100 * index_ms / files, matching,
                    query.text.c_str());
        if (file_matches != matching)
            std::printf("  files and memory disagree: %zu, %zu\n", file_matches, matching);
    }

    // One package's update as a commit makes it: the file is written, then the index told;
    // the browser's index thread first reads the written file's bytes as a package.
    std::vector<double> updates, from_bytes;
    for (int i = 0; i < 600; ++i) {
        const int number = static_cast<int>(generator.random()() % static_cast<unsigned>(count));
        memo::MemoPackage package;
        generator.fill(package, number);
        package.time = 1800000000 + i;
        const std::string bytes = memo::PackageCache::bytes_of(package);
        std::ofstream(folder + "/" + tarn::package_file_name(package.address), std::ios::binary) << bytes;
        const bool browser = i % 2 == 1;
        start = Clock::now();
        if (!browser)
            index.update(package.address, package);
        else if (auto read = memo::package_from_bytes(bytes))
            index.update(read->address, *read);
        (browser ? from_bytes : updates).push_back(ms_since(start));
    }
    auto percentile90 = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() * 9 / 10];
    };
    std::printf("\nindex update per commit: median %.3f ms, 90th percentile %.3f ms\n", median(updates),
                percentile90(updates));
    std::printf("index update from the file's bytes (the browser's): median %.3f ms, 90th percentile %.3f ms\n",
                median(from_bytes), percentile90(from_bytes));

    // Sizes once the write-ahead log is folded back (closing does that).
    const std::string path = index.path();
    index.set_folder("");
    const auto total = file_size(path);
    std::printf("index.sqlite %.1f MB = %.2f x the decoded text (%.1f MB)\n", total / 1e6,
                static_cast<double>(total) / static_cast<double>(decoded), decoded / 1e6);
    try {
        memo::SqliteDatabase db(path, false);
        memo::SqliteStatement parts(
            db,
            "SELECT CASE WHEN name LIKE 'memo_body%' THEN 'body trigrams' WHEN name LIKE "
            "'memo_authors%' THEN 'author trigrams' ELSE 'text, keys, addresses' END, "
            "sum(pgsize) FROM dbstat GROUP BY 1 ORDER BY 2 DESC");
        while (parts.step())
            std::printf("  %-22s %6.1f MB = %.2f x\n", parts.bytes(0).c_str(),
                        static_cast<double>(parts.integer(1)) / 1e6,
                        static_cast<double>(parts.integer(1)) / static_cast<double>(decoded));
    } catch (const std::exception& e) {
        std::printf("  (no breakdown: %s)\n", e.what());
    }

    // The browser's results: the same queries through its index thread, each page found read
    // again from its file for up to three marked lines, against the index's answer alone.
    {
        memo::LocalMemoIndex local(folder);
        local.drain();
        std::printf("\n%-26s %8s %12s %14s\n", "browser (100 results)", "found", "index ms", "with lines ms");
        for (const Query& query : runs) {
            std::vector<double> with_lines;
            std::size_t found = 0;
            for (int round = 0; round < 11; ++round) {
                std::promise<std::size_t> answer;
                start = Clock::now();
                local.search({query.text, false, 100}, 3,
                             [&](std::vector<memo::FoundPage> pages) { answer.set_value(pages.size()); });
                found = answer.get_future().get();
                with_lines.push_back(ms_since(start));
            }
            std::printf("%-26s %8zu %12.3f %14.3f\n", query.what, found, index_medians[static_cast<std::size_t>(&query - runs.data())],
                        median(with_lines));
        }
    }
    if (own_folder) std::filesystem::remove_all(folder);
    return 0;
}
