#include "server/ServerCore.h"

#include "foundation/net/ScopedLock.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/ShiftJis.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

namespace server {

namespace {
const char kSettingsFile[] = "vantord.xml";
const char kUsersFile[] = "user.xml";
}  // namespace

ServerCore::ServerCore(std::string data_folder, tarn::FileSystem& fs)
    : data_folder_(std::move(data_folder)), packages_(settings_, store_lock_, fs) {
    settings_.cache_path = data_folder_ + "/Memo";
}

void ServerCore::load() {
    tarn::ScopedLock lock(store_lock_);
    if (!load_server_settings(data_folder_ + "/" + kSettingsFile, settings_)) {
        tarn::dlog() << "Failed to Load Setting\n";
        return;
    }
    max_request_ = settings_.max_request;
    users_.load(data_folder_ + "/" + kUsersFile);
}

std::size_t ServerCore::remove_temporary_files() { return packages_.remove_temporary_files(); }

bool ServerCore::save() {
    tarn::ScopedLock lock(store_lock_);
    if (!save_server_settings(data_folder_ + "/" + kSettingsFile, settings_)) return false;
    return users_.save(data_folder_ + "/" + kUsersFile);
}

ServerSettings ServerCore::settings() const {
    tarn::ScopedLock lock(store_lock_);
    return settings_;
}

void ServerCore::set_settings(const ServerSettings& settings) {
    tarn::ScopedLock lock(store_lock_);
    settings_ = settings;
    max_request_ = settings_.max_request;
}

bool ServerCore::save_all_cache() { return packages_.save_all_cache(); }

std::optional<tarn::Chunk> ServerCore::handle(tarn::Chunk& request, std::optional<std::uint32_t> committer) {
    switch (request.tag()) {
    case share::tag::QURL:
        tarn::dlog() << tarn::sjis_literal("QURLコマンドを受信\n");
        return on_query(request);
    case share::tag::GMEM:
        tarn::dlog() << tarn::sjis_literal("GMEMコマンドを受信\n");
        return on_fetch(request);
    case share::tag::CMEM:
        tarn::dlog() << tarn::sjis_literal("CMEMコマンドを受信しました\n");
        return on_commit(request, committer);
    case share::tag::DMEM:
        tarn::dlog() << tarn::sjis_literal("DMEMコマンドを受信しました\n");
        return on_delete(request, committer);
    case share::tag::SURL:
        tarn::dlog() << tarn::sjis_literal("SURLコマンドを受信しました\n");
        return on_search(request);
    case share::tag::QUSR:
        tarn::dlog() << tarn::sjis_literal("QUSRコマンドを受信しました\n");
        return on_user_list();
    case share::tag::IMSG:
        tarn::dlog() << tarn::sjis_literal("IMSGコマンドを受信しました\n");
        return on_message_send(request);
    case share::tag::QMSG:
        tarn::dlog() << tarn::sjis_literal("QMSGコマンドを受信しました\n");
        return on_message_poll(request);
    default:
        return std::nullopt;
    }
}

tarn::Chunk ServerCore::on_query(tarn::Chunk& request) {
    share::AddressQuery query = share::read_address_query(request);
    bool found = false;
    if (auto package = packages_.summary(query.address))
        found = package->time > query.reference_time && (query.has_objects || package->object_count > 0);
    tarn::dlog() << (found ? "1" : "0") << " findflg\n";
    return share::query_reply(found);
}

std::optional<tarn::Chunk> ServerCore::on_fetch(tarn::Chunk& request) {
    std::string address = share::read_text_request(request);
    std::shared_ptr<const std::string> package = packages_.wire_bytes(address);
    if (!package) return share::error_reply();
    // The bytes are the package's own chunk, exactly what writing a copy would give.
    tarn::Chunk reply(share::tag::AMEM);
    reply.payload().write(package->data(), package->size());
    tarn::dlog() << address << tarn::sjis_literal("を送信しました\n");
    return reply;
}

void ServerCore::report_change(const std::string& address, std::optional<std::uint32_t> committer) {
    if (listener_ == nullptr) return;
    try {
        // A page never stored has nothing to report (a delete of an unknown address).
        if (auto stored = packages_.summary(address))
            listener_->package_changed(address, stored->time, committer);
    } catch (const std::exception& e) {
        // The change is stored all the same: its answer must not be lost with the notice.
        tarn::dlog() << "change not reported: " << e.what() << "\n";
    }
}

std::optional<tarn::Chunk> ServerCore::on_commit(tarn::Chunk& request,
                                                 std::optional<std::uint32_t> committer) {
    try {
        memo::MemoPackage package;
        if (!share::read_package(request, package)) return share::error_reply();
        // Only a package its file holds is acknowledged: the client keeps its change and
        // sends it again.
        if (!packages_.commit(package)) return share::error_reply();
        tarn::dlog() << tarn::sjis_literal("コミット完了\n");
        report_change(package.address, committer);
        return share::ack_reply();
    } catch (const std::exception&) {
        tarn::dlog() << "Unknown Error\n";
        return std::nullopt;
    }
}

tarn::Chunk ServerCore::on_delete(tarn::Chunk& request, std::optional<std::uint32_t> committer) {
    std::string address = share::read_text_request(request);
    if (!packages_.treat_as_delete_package(address)) return share::error_reply();
    report_change(address, committer);
    return share::ack_reply();
}

tarn::Chunk ServerCore::on_search(tarn::Chunk& request) {
    share::SearchQuery query = share::read_search(request);
    return share::search_reply(packages_.search(query));
}

tarn::Chunk ServerCore::on_user_list() {
    std::vector<std::string> names;
    {
        tarn::ScopedLock lock(store_lock_);
        names = users_.names();
    }
    return share::user_list_reply(names);
}

tarn::Chunk ServerCore::on_message_send(tarn::Chunk& request) {
    share::InstantMessage message = share::read_message_send(request);
    {
        tarn::ScopedLock lock(store_lock_);
        messages_.store(message);
    }
    if (listener_ != nullptr) listener_->message_waiting(message.recipient);
    return share::ack_reply();
}

tarn::Chunk ServerCore::on_message_poll(tarn::Chunk& request) {
    std::string name = share::read_text_request(request);
    if (name.empty()) return share::no_messages_reply();
    std::vector<share::InstantMessage> collected;
    {
        tarn::ScopedLock lock(store_lock_);
        users_.seen(name);
        collected = messages_.collect(name, settings_.keep_msg);
    }
    return share::message_list_reply(collected);
}

}  // namespace server
