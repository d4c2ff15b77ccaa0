#include "tests/host_remote/RemoteFixture.h"

namespace test {
namespace {

class RemoteFileManagerTest : public RemoteFixture {
protected:
    static HttpScript stalling() {
        HttpScript script = file("contents");
        script.stall = HttpScript::eStall::beforeHeaders;
        return script;
    }
    void hurry() {
        limits_.query = soon;
        install();
    }
};

TEST_F(RemoteFileManagerTest, HttpNamesAreRemoteAndNobodyIsAsked) {
    for (char const* name : {"http://x/a", "https://x/a", "HTTP://x/a", "HttpS://x"}) {
        EXPECT_TRUE(files().isRemote(wide(name))) << name;
        EXPECT_NE(nullptr, files().findRemoteStore(wide(name))) << name;
    }
    EXPECT_TRUE(files().isRemote(remote("/a")));
    EXPECT_EQ(0U, server_.count());
}

TEST_F(RemoteFileManagerTest, OtherNamesAreThoseOfTheManagerBefore) {
    folder_.write("a", "contents");
    for (char const* name : {"/http://x", "http:/x", "xhttp://x", "ftp://x"}) {
        EXPECT_EQ(nullptr, files().findRemoteStore(wide(name))) << name;
    }
    EXPECT_TRUE(files().isRemote(L"ftp://x/a"));
    EXPECT_FALSE(files().isRemote(L"/http://x"));
    EXPECT_EQ(8U, files().getFileSize(folder_.name("a")));
    EXPECT_TRUE(files().fileExists(folder_.name("a")));
    EXPECT_EQ(8U, files().getFileInfo(folder_.name("a")).size);
    EXPECT_TRUE(files().openFile(folder_.name("a"), iFile::readAccess, iFile::existingOnly, iFile::shared));
    EXPECT_TRUE(files().renameFile(folder_.name("a"), folder_.name("b"), false));
    EXPECT_TRUE(files().deleteFile(folder_.name("b")));
    EXPECT_TRUE(files().createDirectory(folder_.name("c")));
    EXPECT_TRUE(files().getVolume(folder_.name("c")));
}

TEST_F(RemoteFileManagerTest, TellsSizeAndDate) {
    HttpScript script = file("contents");
    script.headers = {"Last-Modified: Thu, 01 Jan 1970 00:01:40 GMT"};
    server_.on("/a", script);
    iFileManager::DirectoryItem const item = files().getFileInfo(remote("/a"));
    EXPECT_EQ(remote("/a"), item.name);
    EXPECT_EQ(8U, item.size);
    EXPECT_EQ(100'000'000'000U, item.modified);
}

TEST_F(RemoteFileManagerTest, AsksOnceWithHead) {
    server_.on("/a", file("contents"));
    EXPECT_EQ(8U, files().getFileSize(remote("/a")));
    ASSERT_EQ(1U, server_.count());
    EXPECT_EQ("HEAD", server_.requests().front().method);
}

TEST_F(RemoteFileManagerTest, AMissingFileIsNotThereAndAskedForOnce) {
    EXPECT_FALSE(files().fileExists(remote("/a")));
    EXPECT_EQ(1U, server_.count());
    EXPECT_EQ(0U, files().getFileSize(remote("/a")));
    EXPECT_EQ(0U, files().getFileInfo(remote("/a")).size);
    EXPECT_TRUE(log_.log().empty());
}

TEST_F(RemoteFileManagerTest, AsksAServerWithoutHeadForTheFirstByte) {
    HttpScript script = file("contents");
    script.knowsRanges = true;
    for (int const number : {403, 405, 501}) {
        server_.on("/a", script);
        server_.on("HEAD", "/a", status(number));
        EXPECT_EQ(8U, files().getFileSize(remote("/a"))) << number;
        EXPECT_TRUE(files().fileExists(remote("/a"))) << number;
    }
    EXPECT_EQ("bytes=0-0", server_.requests()[1].headers["range"]);
}

TEST_F(RemoteFileManagerTest, TakesAWholeAnswerWhereAPartWasAskedFor) {
    server_.on("/a", file("contents"));
    server_.on("HEAD", "/a", status(405));
    EXPECT_EQ(8U, files().getFileSize(remote("/a")));
}

TEST_F(RemoteFileManagerTest, AnEmptyFileWithoutHeadIsThere) {
    HttpScript script = status(416);
    script.headers = {"Content-Range: bytes */0"};
    server_.on("/a", script);
    server_.on("HEAD", "/a", status(405));
    EXPECT_TRUE(files().fileExists(remote("/a")));
    EXPECT_EQ(0U, files().getFileSize(remote("/a")));
}

TEST_F(RemoteFileManagerTest, AFailingServerHasNoFile) {
    server_.on("/a", status(500));
    EXPECT_FALSE(files().fileExists(remote("/a")));
}

TEST_F(RemoteFileManagerTest, ASilentStoreDelaysAQuestionForTheSetTimeOnly) {
    hurry();
    server_.on("/a", stalling());
    EXPECT_FALSE(files().fileExists(remote("/a")));
    EXPECT_EQ(1U, log_.count("(not answered within 60 ms); it isn't asked again for 10000 ms"));
}

TEST_F(RemoteFileManagerTest, BothQuestionsShareTheSetTime) {
    limits_.query = RemoteLimits::Time(1000);
    install();
    server_.on("HEAD", "/a", status(405));
    server_.on("GET", "/a", stalling());
    EXPECT_FALSE(files().fileExists(remote("/a")));
    EXPECT_EQ(2U, server_.count());
    EXPECT_EQ(0U, log_.count("within 1000 ms"));
    EXPECT_EQ(1U, log_.count("not answered within "));
}

TEST_F(RemoteFileManagerTest, ASilentStoreIsNotAskedAgainUntilItHasRested) {
    hurry();
    server_.on("/a", stalling());
    EXPECT_FALSE(files().fileExists(remote("/a")));
    now_ += limits_.rest - RemoteLimits::Time(1);
    EXPECT_FALSE(files().fileExists(remote("/b")));
    EXPECT_EQ(1U, server_.count());
    now_ += RemoteLimits::Time(1);
    EXPECT_FALSE(files().fileExists(remote("/b")));
    EXPECT_EQ(2U, server_.count());
}

TEST_F(RemoteFileManagerTest, AStoreThatRestsLeavesOthersAlone) {
    server_.on("/a", file("contents"));
    EXPECT_FALSE(files().fileExists(L"http://127.0.0.1:1/a"));
    EXPECT_EQ(1U, log_.count("Store \"http://127.0.0.1:1\" gave no answer"));
    EXPECT_TRUE(files().fileExists(remote("/a")));
}

TEST_F(RemoteFileManagerTest, ACopyIsTriedThoughTheStoreRests) {
    hurry();
    server_.on("/a", stalling());
    server_.on("/b", file("contents"));
    EXPECT_FALSE(files().fileExists(remote("/a")));
    EXPECT_EQ(iFileManager::copied, copy("/b"));
}

TEST_F(RemoteFileManagerTest, RedirectionsWithoutEndAreNoFile) {
    server_.on("/a", redirectionTo("/a"));
    EXPECT_FALSE(files().fileExists(remote("/a")));
    EXPECT_TRUE(isLogged("/a", {"redirected more than 5 times"}));
}

TEST_F(RemoteFileManagerTest, IsNeverOpened) {
    server_.on("/a", file("contents"));
    EXPECT_FALSE(files().openFile(remote("/a"), iFile::readAccess, iFile::existingOnly, iFile::shared));
    EXPECT_EQ(iErrorService::systemErrorBase + ENOTSUP, OS()->getErrors().getLastError());
    EXPECT_EQ(0U, server_.count());
}

TEST_F(RemoteFileManagerTest, NothingIsChangedInAStoreAndNobodyIsAsked) {
    folder_.write("a", "contents");
    EXPECT_FALSE(files().deleteFile(remote("/a")));
    EXPECT_FALSE(files().renameFile(remote("/a"), remote("/b"), true));
    EXPECT_FALSE(files().renameFile(folder_.name("a"), remote("/b"), true));
    EXPECT_FALSE(files().renameFile(remote("/a"), folder_.name("b"), true));
    EXPECT_FALSE(files().createDirectory(remote("/c")));
    EXPECT_FALSE(files().getVolume(remote("/a")));
    EXPECT_TRUE(folder_.holds("a"));
    EXPECT_EQ(0U, server_.count());
}

TEST_F(RemoteFileManagerTest, ListsNothingOfAStoreAndFoldersOfThisMachine) {
    folder_.write("a.b", "contents");
    std::vector<iFileManager::DirectoryItem> items;
    files().findFiles(remote("/a.*"), items, true, true);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(0U, server_.count());
    files().findFiles(folder_.name("a.*"), items, true, true);
    EXPECT_EQ(1U, items.size());
}

TEST_F(RemoteFileManagerTest, ANameWithControlCharactersIsAskedForNowhere) {
    EXPECT_FALSE(files().fileExists(remote("/a\r\nX: y")));
    EXPECT_EQ(iFileManager::copyCannotAccess, copy("/a\nb"));
    EXPECT_EQ(0U, server_.count());
    EXPECT_EQ(1U, log_.count("no URL was not copied"));
}

TEST_F(RemoteFileManagerTest, EncodesWhatNoUrlMayHoldAndKeepsWhatIsEncoded) {
    EXPECT_FALSE(files().fileExists(remote("/\xC3\xA4 b/%E4%BD%A0 100%")));
    EXPECT_EQ("/%C3%A4%20b/%E4%BD%A0%20100%25", server_.requests().front().target);
}

TEST_F(RemoteFileManagerTest, LeavesComponentsThatLeadUpwardToTheServer) {
    EXPECT_FALSE(files().fileExists(remote("/a/../b")));
    EXPECT_EQ("/a/../b", server_.requests().front().target);
}

TEST_F(RemoteFileManagerTest, ShowsNamesDecodedAndWithoutCredentials) {
    Name const name = wide("http://me:secret@store:81/%E4%BD%A0%20%C3%A4/b.mov?key=token#part");
    EXPECT_EQ(wide("http://store:81/\xE4\xBD\xA0 \xC3\xA4/b.mov?..."),
              files().findRemoteStore(name)->getDisplayName(name));
}

TEST_F(RemoteFileManagerTest, ShowsWhatIsNoTextAsItIsAndNoControlCharacters) {
    Name const bytes = wide("http://store/%FF%20");
    EXPECT_EQ(bytes, files().findRemoteStore(bytes)->getDisplayName(bytes));
    Name const control = wide("http://store/a%0Ab%C2%85");
    EXPECT_EQ(wide("http://store/a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"),
              files().findRemoteStore(control)->getDisplayName(control));
}

TEST_F(RemoteFileManagerTest, TheNameForDisplayHasNoCredentialsAndStillNamesTheFile) {
    server_.on("/a.mov", file("contents"));
    Name const shown = files().getDisplayFilename(wide(server_.url("/a.mov", "me:secret")));
    EXPECT_EQ(remote("/a.mov"), shown);
    EXPECT_EQ(8U, files().getFileSize(shown));
    EXPECT_EQ("Basic bWU6c2VjcmV0", server_.requests().front().headers["authorization"]);
}

TEST_F(RemoteFileManagerTest, TheMountedNameIsTheName) {
    EXPECT_EQ(remote("/a%20b"), files().getMountedFilename(remote("/a%20b")));
}

TEST_F(RemoteFileManagerTest, GivesWayToTheManagerBefore) {
    stores_.reset();
    EXPECT_EQ(nullptr, files().findRemoteStore(remote("/a")));
}

TEST(KnownFactsTest, ForgetsTheFirstWhenThereAreTooMany) {
    KnownFacts known;
    for (std::size_t number = 0; number <= KnownFacts::mostFiles; ++number) {
        known.note(std::to_string(number), RemoteFacts{number, {}, {}});
    }
    EXPECT_EQ(KnownFacts::mostFiles, known.size());
    EXPECT_FALSE(known.find("0"));
    EXPECT_EQ(1U, known.find("1")->size);
}

TEST(KnownFactsTest, ForgetsWhatItIsToldTo) {
    KnownFacts known;
    known.note("a", RemoteFacts{1, {}, {}});
    known.forget("a");
    known.forget("b");
    EXPECT_EQ(0U, known.size());
}

TEST(RestingStoresTest, RemembersABoundedNumber) {
    RestingStores stores(std::chrono::milliseconds(1000));
    auto const now = std::chrono::steady_clock::now();
    for (int number = 0; number < 1000; ++number) {
        stores.rest(std::to_string(number), now + std::chrono::milliseconds(number));
    }
    EXPECT_FALSE(stores.isResting("0", now));
    EXPECT_TRUE(stores.isResting("999", now));
}

}  // namespace
}  // namespace test
