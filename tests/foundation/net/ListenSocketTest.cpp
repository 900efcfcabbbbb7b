/*
 * Tests ListenSocket on loopback: listening again on a port where an earlier run's connection
 * lingers in TIME_WAIT, failing with false rather than an exception when the port is taken or out
 * of range, and shutdown from another thread ending a blocked accept while leaving closing to the
 * owner.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <thread>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/LoopbackPeer.h"
#include "foundation/net/SocketStream.h"

using tarn::ListenSocket;
using tarn::SocketHandle;
using tarn::SocketStream;

// The server side closes first, so its end of the connection lingers in TIME_WAIT on the
// port; a restart must still be able to listen there.
TEST(ListenSocket, ListensAgainWhileConnectionsOfAnEarlierRunLinger) {
    // Port 0 lets the system choose; the chosen port is kept so the second listener can ask for
    // it.
    int port = 0;
    {
        ListenSocket first;
        ASSERT_TRUE(first.listen(0, ListenSocket::Scope::Loopback));
        port = first.port();
        SocketStream client;
        ASSERT_TRUE(client.bind_any());
        ASSERT_TRUE(client.connect_timed("127.0.0.1", port, 2.0));
        SocketHandle accepted;
        sockaddr_in peer{};
        ASSERT_TRUE(first.accept(accepted, peer));
        EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
        // Closing the accepted end before the client, which is destroyed at the end of the block,
        // puts the server side into TIME_WAIT.
        accepted.close();
        first.close();
    }
    ListenSocket again;
    // Succeeds only if binding is allowed while that connection still lingers on the port.
    EXPECT_TRUE(again.listen(port, ListenSocket::Scope::Loopback));
    EXPECT_EQ(again.port(), port);
}

TEST(ListenSocket, PortHeldByAnotherListenerFailsWithoutThrowing) {
    ListenSocket first;
    ASSERT_TRUE(first.listen(0, ListenSocket::Scope::Loopback));
    ListenSocket second;
    EXPECT_FALSE(second.listen(first.port(), ListenSocket::Scope::Loopback));
    // A failed listen leaves the socket closed.
    EXPECT_FALSE(second.is_open());
    // 70000 is beyond the largest port number, 65535.
    EXPECT_FALSE(second.listen(70000));
}

TEST(ListenSocket, ShutdownFromAnotherThreadEndsABlockedAccept) {
    ListenSocket listener;
    ASSERT_TRUE(listener.listen(0, ListenSocket::Scope::Loopback));
    // Starting at true means a false result can only come from accept itself.
    bool accepted = true;
    std::thread body([&] {
        SocketHandle socket;
        sockaddr_in peer{};
        accepted = listener.accept(socket, peer);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it block
    listener.shutdown();
    // Joining before the check makes the thread's write to accepted visible.
    body.join();
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(listener.is_open()) << "shutdown leaves closing to the owner";
}
