#include "browser/app/MailAttachments.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace pelko {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string mail_attachment_folder(const std::string& data_folder) { return data_folder + "/" + kMailFolderName; }

int remove_old_mail_attachments(const std::string& folder, std::int64_t now, std::int64_t lifetime) {
    // Every step below goes through the folder's own descriptor and never follows a link,
    // so a link placed in (or as) the folder cannot lead the removal elsewhere.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return 0;
    }
    const std::int64_t cutoff = now - lifetime;
    std::vector<std::string> old;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && static_cast<std::int64_t>(info.st_mtime) <= cutoff) old.emplace_back(entry->d_name);
    }
    // Removed after the listing: a folder changed while it is read may list entries twice or not at all.
    int removed = 0;
    for (const std::string& name : old)
        if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
    return removed;
}

}  // namespace pelko
