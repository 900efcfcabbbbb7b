// The browser against a real vantord that serves TLS with a self-signed certificate: the
// user is asked about the certificate's fingerprint once, and the answer is pinned.
#include <filesystem>

#include "MainWindowFixture.h"
#include "foundation/tls/CertificateFile.h"
#include "server/VantordProcess.h"
#include "share/client/ServerTrust.h"
#include "share/view/StatusTexts.h"

namespace gui_testing {

TEST_F(MainWindowGui, AnUnknownCertificateIsAskedAboutOnceAndPinned) {
    // The server gets its own directory inside the test's temporary one, and the certificate it
    // creates there is read back on the next line.
    std::filesystem::create_directories(dir.file("server"));
    testing_support::VantordProcess server(VANTORD_BINARY, dir.file("server"), {"--tls-self-signed"});
    ASSERT_TRUE(server.running());
    // value_or keeps the test running when the certificate can't be read; the fingerprint checks
    // below then report the failure.
    const std::string fingerprint =
        tarn::CertificateFile::fingerprint(dir.file("server/tls-cert.pem")).value_or("none");
    // The settings file is written before start() so it is already there when the app starts; it
    // points sharing at this server's port with TLS turned on.
    testing_support::write_file_bytes(
        data_dir() + "/pelkosetting.xml",
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<pelko>\r\n\t<option>\r\n"
        "\t\t<server_addr value=\"127.0.0.1\"/>\r\n\t\t<server_port value=\"" +
            std::to_string(server.port()) +
            "\"/>\r\n\t\t<share_tls value=\"1\"/>\r\n\t</option>\r\n</pelko>\r\n");
    std::vector<std::string> questions;
    start();
    // Every question is recorded and answered yes, so the length of questions counts how many
    // times the user would have been asked.
    app_->set_yes_no_asker([&](const std::string& question) {
        questions.push_back(question);
        return true;
    });
    const std::string pins = data_dir() + "/" + share::ServerTrust::kFileName;
    // The wait is on the pins file rather than on the question, because the file holds the
    // fingerprint only after the answer has been stored.
    ASSERT_TRUE(wait_until(
        [&] {
            return std::filesystem::exists(pins) &&
                   testing_support::read_file_bytes(pins).find(fingerprint) != std::string::npos;
        },
        60s))
        << "the worker or the notice connection met the certificate and the user accepted it";
    // Exactly one question, even though more than one connection may meet the same certificate.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(fingerprint), std::string::npos) << "the question shows the fingerprint";
    // The whole file is compared: one line of host:port, a space, the fingerprint and a newline,
    // with nothing else written.
    EXPECT_EQ(testing_support::read_file_bytes(pins),
              "127.0.0.1:" + std::to_string(server.port()) + " " + fingerprint + "\n");
    // Pinned, the notice connection goes live over TLS without asking again.
    EXPECT_TRUE(wait_until(
        [&] {
            return app_->main_window()->status_bar().pane_text(pelko::StatusBar::Pane::Share) ==
                   share::status_texts::kLive;
        },
        60s));
    // Checked again after the share pane shows live, so a second question that comes late still
    // fails the test.
    EXPECT_EQ(questions.size(), 1u);
}

}  // namespace gui_testing
