/// `playfile project` but for the import: projects are made, listed, looked into, and their drives and spaces changed.
#include <sys/stat.h>

#include "tests/support/HttpServer.h"
#include "tests/tools/ProjectTest.h"

namespace tooltest {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

class ProjectCommand : public ProjectTest {
protected:
    static test::HttpScript answer(std::string const& body) {
        test::HttpScript script;
        script.body = body;
        return script;
    }
    static void expectRefused(Ended const& ended, std::string const& file, std::string const& remedy) {
        EXPECT_EQ(ended.exitCode, 1);
        EXPECT_THAT(linesOf(ended.err), ElementsAre(AllOf(HasSubstr(file), HasSubstr(remedy))));
    }
};

TEST_F(ProjectCommand, CreateMakesAnEmptyProject) {
    EXPECT_EQ(created_.exitCode, 0) << created_.err;
    EXPECT_EQ(on("ls").exitCode, 0);
    EXPECT_THAT(names(), IsEmpty());
    EXPECT_EQ(on("check").exitCode, 0);
}

TEST_F(ProjectCommand, CreateTakesTheDrives) {
    Ended const ended = run(
        {"project", "create", path("b.project"), "--drive", "A=" + path("a"), "--drive", "B=" + path("b")});
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    Ended const drives = run({"project", "drives", path("b.project"), "--json"});
    Json const listed = Json::parse(drives.out);
    EXPECT_EQ(listed[0]["root"], path("a") + "/");
    EXPECT_EQ(listed[1]["drive"], "B");
}

TEST_F(ProjectCommand, CreateLeavesAFileAloneThatIsThere) {
    std::string const file = writeFile("novel.txt", "It was a dark and stormy night.");
    expectRefused(run({"project", "create", file}), file, "choose another name");
    expectRefused(run({"project", "create", project()}), project(), "choose another name");
    EXPECT_EQ(runOther({"cat", file}).out, "It was a dark and stormy night.");
}

TEST_F(ProjectCommand, CreateMakesNothingOfADriveThatIsNone) {
    EXPECT_EQ(run({"project", "create", path("b.project"), "--drive", "AB=/x"}).exitCode, 2);
    EXPECT_EQ(run({"project", "create", path("b.project"), "--drive", "0=/x"}).exitCode, 2);
    EXPECT_EQ(run({"project", "create", path("b.project"), "--drive", "A"}).exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(path("b.project")));
}

TEST_F(ProjectCommand, EveryCommandRefusesWhatIsNoProject) {
    std::string const text = writeFile("novel.txt", "It was a dark and stormy night, and it was long.");
    for (Arguments const& tail : {Arguments{"ls"}, {"check"}, {"drives"}, {"spaces"}}) {
        expectRefused(run({"project", tail[0], path("nix")}), path("nix"), "playfile project create");
        expectRefused(run({"project", tail[0], text}), text, "name the file of one");
    }
    expectRefused(run({"project", "where", path("nix"), "a"}), path("nix"), "check its name");
    expectRefused(run({"project", "import", path("nix"), text}), path("nix"), "check its name");
    EXPECT_FALSE(std::filesystem::exists(path("nix")));
}

TEST_F(ProjectCommand, ADatabaseOfAnotherKindStaysAsItIs) {
    std::string const other = path("other.db");
    tamper(other, "CREATE TABLE a (b)");
    std::string const before = runOther({"md5sum", other}).out;
    expectRefused(run({"project", "ls", other}), other, "no project");
    EXPECT_EQ(runOther({"md5sum", other}).out, before);
}

TEST_F(ProjectCommand, AProjectOfALaterVersionIsRefused) {
    tamper("PRAGMA user_version = 99");
    expectRefused(on("ls"), project(), "update this program");
}

TEST_F(ProjectCommand, AProjectThatCanNotBeWrittenIsListedAndNotChanged) {
    std::string const media = make("m/a.mov");
    ASSERT_EQ(::chmod(project().c_str(), 0444), 0);
    EXPECT_EQ(runWithoutPrivileges({"project", "ls", project()}).exitCode, 0);
    for (Arguments const& change : {Arguments{"drives", project(), "--set", "A=/a"},
                                    Arguments{"spaces", project(), "--add", "B=http://127.0.0.1:9/"},
                                    Arguments{"import", project(), media}}) {
        Arguments all{"project"};
        all.insert(all.end(), change.begin(), change.end());
        expectRefused(runWithoutPrivileges(all), project(), "allow writing");
    }
}

TEST_F(ProjectCommand, AProjectThatMayNotBeReadIsRefused) {
    ASSERT_EQ(::chmod(project().c_str(), 0), 0);
    expectRefused(runWithoutPrivileges({"project", "ls", project()}), project(), "change its mode");
}

TEST_F(ProjectCommand, HelpShowsExamples) {
    for (char const* const command : {"create", "import", "ls", "where", "check", "drives", "spaces"}) {
        Ended const ended = run({"project", command, "--help"});
        EXPECT_EQ(ended.exitCode, 0);
        EXPECT_THAT(ended.out, HasSubstr(std::string("  playfile project ") + command + " film.project"));
    }
}

TEST_F(ProjectCommand, ListsInColumnsWhateverTheScript) {
    for (char const* const name : {"a.mov", "シーン.wav", "Straße é.png"}) {
        make(std::string("m/") + name);
    }
    ASSERT_EQ(on("import", {path("m")}).exitCode, 0);
    std::vector<std::string> const lines = linesOf(on("ls").out);
    ASSERT_THAT(lines, SizeIs(4));
    std::size_t const column = lines[0].find("NAME");
    EXPECT_EQ(lines[1].substr(column), "Straße é.png");
    EXPECT_EQ(lines[2].substr(column), "a.mov");
    EXPECT_EQ(lines[3].substr(column), "シーン.wav");
    EXPECT_THAT(lines[3], AllOf(HasSubstr("linked"), HasSubstr("sound"), HasSubstr("A1"), HasSubstr("5 B")));
}

TEST_F(ProjectCommand, ListsAProjectOfSeveralPagesAsOneArray) {
    for (int i = 0; i < 450; ++i) {
        make("m/" + std::to_string(i) + ".mov");
    }
    ASSERT_EQ(on("import", {path("m")}).exitCode, 0);
    EXPECT_THAT(ask("ls"), SizeIs(450));
    EXPECT_THAT(linesOf(on("ls").out), SizeIs(451));
}

TEST_F(ProjectCommand, StatesStayAsStoredUntilSomebodyLooks) {
    std::string const media = make("m/a.mov");
    ASSERT_EQ(on("import", {media}).exitCode, 0);
    std::filesystem::remove(media);
    EXPECT_EQ(stateOf("a.mov"), "linked");
    EXPECT_EQ(stateOf("a.mov", {"--check"}), "missing");
    EXPECT_EQ(stateOf("a.mov"), "missing");
    make("m/a.mov");
    EXPECT_EQ(stateOf("a.mov", {"--check"}), "linked");
}

TEST_F(ProjectCommand, AClipWhoseProxyAloneIsThereSaysSo) {
    std::string const media = make("m/a.mov");
    make("m/a_proxy.mp4");
    ASSERT_EQ(on("import", {path("m")}).exitCode, 0);
    std::filesystem::remove(media);
    EXPECT_EQ(stateOf("a.mov", {"--check"}), "proxy only");
}

TEST_F(ProjectCommand, WhereTellsPlaceLinkAndChannels) {
    std::string const media = make("m/a.wav");
    ASSERT_EQ(on("import", {media}).exitCode, 0);
    Json const file = filesOf("a.wav")[0];
    EXPECT_EQ(file["role"], "original");
    EXPECT_EQ(file["channels"], Json({"S1"}));
    EXPECT_EQ(file["link"], media);
    EXPECT_TRUE(file["place"].is_null());
    EXPECT_TRUE(file["isThere"]);
    EXPECT_FALSE(ask("where", {"a.wav"})["isOffline"]);
    EXPECT_THAT(on("where", {"a.wav"}).out, HasSubstr(media));
}

TEST_F(ProjectCommand, WhereTellsThatThereIsNoSuchFile) {
    std::string const media = make("m/a.mov");
    ASSERT_EQ(on("import", {media}).exitCode, 0);
    std::filesystem::remove(media);
    EXPECT_EQ(reasonFor("a.mov"), "no such file");
    EXPECT_TRUE(ask("where", {"a.mov"})["isOffline"]);
    EXPECT_THAT(on("where", {"a.mov"}).out, HasSubstr("offline: no such file"));
}

TEST_F(ProjectCommand, WhereTellsThatThereIsNoRight) {
    std::string const media = make("m/a.mov");
    ASSERT_EQ(on("import", {media}).exitCode, 0);
    Arguments const where{"project", "where", project(), "a.mov"};
    ASSERT_EQ(::chmod(media.c_str(), 0), 0);
    EXPECT_THAT(runWithoutPrivileges(where).out, HasSubstr("no right to read it"));
    ASSERT_EQ(::chmod(path("m").c_str(), 0), 0);
    EXPECT_THAT(runWithoutPrivileges(where).out, HasSubstr("no right to look into its folder"));
    ASSERT_EQ(::chmod(path("m").c_str(), 0755), 0);
}

TEST_F(ProjectCommand, WhereTellsThatItsDriveIsNotThere) {
    std::string const media = make("drive/a.mov");
    ASSERT_EQ(on("drives", {"--set", "A=" + path("drive")}).exitCode, 0);
    ASSERT_EQ(on("import", {media}).exitCode, 0);
    EXPECT_EQ(stateOf("a.mov"), "here");
    std::filesystem::rename(path("drive"), path("away"));
    EXPECT_THAT(reasonFor("a.mov"), HasSubstr("its drive A isn't there"));
    ASSERT_EQ(on("drives", {"--remove", "A"}).exitCode, 0);
    EXPECT_EQ(reasonFor("a.mov"), "the project has no drive A");
}

TEST_F(ProjectCommand, WhereTellsThatALinkPointsToNothing) {
    std::string const media = make("m/a.mov");
    std::filesystem::create_directories(path("drive"));
    ASSERT_EQ(on("drives", {"--set", "A=" + path("drive")}).exitCode, 0);
    ASSERT_EQ(on("import", {media, "--link"}).exitCode, 0);
    std::filesystem::remove(media);
    EXPECT_EQ(reasonFor("a.mov"), "its link file points to nothing");
    std::filesystem::create_symlink("nowhere", media);
    EXPECT_EQ(reasonFor("a.mov"), "it is a symbolic link that points to nothing");
}

TEST_F(ProjectCommand, WhereTellsWhatAStoreSays) {
    test::HttpServer server;
    test::HttpScript silent;
    silent.stall = test::HttpScript::eStall::beforeHeaders;
    server.on("/silent.mov", silent);
    server.on("/there.mov", answer("media"));
    environment["PLAYFILE_remoteQueryMs"] = "200";
    std::string const media = make("m/a.mov");
    ASSERT_EQ(on("import", {media}).exitCode, 0);
    tamper("UPDATE media SET link = '" + server.url("/there.mov") + "'");
    EXPECT_EQ(reasonFor("a.mov"), "");
    EXPECT_EQ(stateOf("a.mov"), "remote");
    EXPECT_THAT(filesOf("a.mov")[0]["store"].get<std::string>(), HasSubstr("/there.mov"));
    tamper("UPDATE media SET link = '" + server.url("/nothing.mov") + "'");
    EXPECT_EQ(reasonFor("a.mov"), "its store has no such file");
    tamper("UPDATE media SET link = '" + server.url("/silent.mov") + "'");
    EXPECT_EQ(reasonFor("a.mov"), "its store doesn't answer");
    server.release();
}

TEST_F(ProjectCommand, WhereTakesTheFirstDigitsOfAnId) {
    ASSERT_EQ(on("import", {make("m/a.mov")}).exitCode, 0);
    std::string const id = ask("ls")[0]["id"];
    EXPECT_EQ(ask("where", {id})["name"], "a.mov");
    EXPECT_EQ(ask("where", {id.substr(0, 4)})["name"], "a.mov");
}

TEST_F(ProjectCommand, WhereListsTheClipsThatAnAmbiguousNameMeans) {
    ASSERT_EQ(on("import", {make("m/a.mov"), make("n/a.mov")}).exitCode, 0);
    Ended const ended = on("where", {"a.mov"});
    expectRefused(ended, "'a.mov'", "more digits of its id");
    for (Json const& clip : ask("ls")) {
        EXPECT_THAT(ended.out, HasSubstr(clip["id"].get<std::string>()));
    }
}

TEST_F(ProjectCommand, WhereRefusesAClipThatIsNotThere) {
    expectRefused(on("where", {"a.mov"}), "'a.mov'", "playfile project ls");
    expectRefused(on("where", {"%"}), "'%'", "playfile project ls");
}

TEST_F(ProjectCommand, CheckTellsOfMissingMediaAndDrives) {
    std::string const media = make("m/a.mov");
    ASSERT_EQ(on("import", {media}).exitCode, 0);
    EXPECT_EQ(on("check").exitCode, 0);
    std::filesystem::remove(media);
    ASSERT_EQ(on("drives", {"--set", "B=" + path("nowhere")}).exitCode, 0);
    Ended const ended = on("check");
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_THAT(ended.out, HasSubstr("clip 'a.mov': its media: no such file"));
    EXPECT_THAT(ended.out, HasSubstr("its drive B isn't there"));
    EXPECT_THAT(ask("check")["problems"], SizeIs(2));
}

TEST_F(ProjectCommand, CheckTellsOfLinkFilesThatDisagree) {
    std::filesystem::create_directories(path("drive"));
    ASSERT_EQ(on("drives", {"--set", "A=" + path("drive")}).exitCode, 0);
    ASSERT_EQ(on("import", {make("m/a.mov"), "--link"}).exitCode, 0);
    EXPECT_EQ(on("check").exitCode, 0);
    std::string const link = filesOf("a.mov")[0]["place"];
    std::ofstream(link) << "playfile link 1\n/elsewhere/b.mov";
    EXPECT_THAT(on("check").out, HasSubstr("leads to '/elsewhere/b.mov'"));
    std::filesystem::remove(link);
    EXPECT_THAT(on("check").out, HasSubstr("there is no link file at '" + link + "'"));
    EXPECT_EQ(on("check").exitCode, 1);
}

TEST_F(ProjectCommand, CheckTellsOfADamagedFile) {
    for (int i = 0; i < 200; ++i) {
        make("m/" + std::to_string(i) + ".mov");
    }
    ASSERT_EQ(on("import", {path("m")}).exitCode, 0);
    tamper("PRAGMA wal_checkpoint(TRUNCATE)");
    tamper("PRAGMA writable_schema = 1; UPDATE sqlite_schema SET rootpage = 3 WHERE name = 'clip_texts'");
    Ended const ended = on("check");
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_THAT(ended.out + ended.err, HasSubstr(project()));
}

TEST_F(ProjectCommand, DrivesAreSetListedAndRemoved) {
    std::filesystem::create_directories(path("drive"));
    ASSERT_EQ(on("drives", {"--set", "A=" + path("drive"), "--task", "import=A"}).exitCode, 0);
    Json const drive = ask("drives")[0];
    EXPECT_EQ(drive["root"], path("drive") + "/");
    EXPECT_TRUE(drive["isThere"]);
    EXPECT_EQ(drive["tasks"], Json({"import"}));
    EXPECT_GT(drive["freeBytes"].get<std::uint64_t>(), 0U);
    EXPECT_EQ(on("drives", {"--remove", "A"}).exitCode, 0);
    EXPECT_THAT(ask("drives"), IsEmpty());
}

TEST_F(ProjectCommand, DrivesThatAreNotThereAreNeitherRemovedNorGivenTasks) {
    expectRefused(on("drives", {"--remove", "Q"}), project(), "playfile project drives");
    expectRefused(on("drives", {"--task", "import=Q"}), project(), "playfile project drives");
    EXPECT_EQ(on("drives", {"--task", "import"}).exitCode, 2);
}

TEST_F(ProjectCommand, SpacesAreAddedUsedAndRemoved) {
    ASSERT_EQ(on("spaces", {"--add", "Berlin=http://127.0.0.1:9/p", "--root", "/p/media=/mnt/b=P:/m", "--use",
                            "Berlin"})
                  .exitCode,
              0);
    Json const space = ask("spaces")[0];
    EXPECT_EQ(space["type"], "remote");
    EXPECT_TRUE(space["isCurrent"]);
    EXPECT_EQ(space["roots"][0]["localPath"], "/mnt/b");
    EXPECT_EQ(space["roots"][0]["otherPath"], "P:/m");
    ASSERT_EQ(on("spaces", {"--use", ""}).exitCode, 0);
    EXPECT_FALSE(ask("spaces")[0]["isCurrent"]);
    ASSERT_EQ(on("spaces", {"--remove", "Berlin"}).exitCode, 0);
    EXPECT_THAT(ask("spaces"), IsEmpty());
}

TEST_F(ProjectCommand, SpacesShowNoPassword) {
    Ended const ended = on("spaces", {"--add", "Berlin=http://me:secret@127.0.0.1:9/p"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_THAT(ended.out, Not(HasSubstr("secret")));
    EXPECT_THAT(ask("spaces").dump(), Not(HasSubstr("secret")));
}

TEST_F(ProjectCommand, SpacesRefuseWhatCanNotBe) {
    EXPECT_EQ(on("spaces", {"--add", "Berlin=/a/folder"}).exitCode, 2);
    EXPECT_EQ(on("spaces", {"--add", "Berlin"}).exitCode, 2);
    EXPECT_EQ(on("spaces", {"--root", "/a"}).exitCode, 2);
    expectRefused(on("spaces", {"--use", "Bonn"}), project(), "playfile project spaces");
    expectRefused(on("spaces", {"--remove", "Bonn"}), project(), "playfile project spaces");
    EXPECT_THAT(ask("spaces"), IsEmpty());
}

TEST_F(ProjectCommand, ASpaceTellsWhatCanBeDownloaded) {
    ASSERT_EQ(on("import", {make("m/a.mov")}).exitCode, 0);
    std::string const id = ask("ls")[0]["id"];
    test::HttpServer server;
    server.on("/p/space.json", answer(R"({"version": 1, "roots": [{"path": "/p", "localPath": "/mnt/p"}]})"));
    server.on("/p/clips/" + id + ".json", answer(R"({"version": 1, "clip": ")" + id +
                                                 R"(", "proxies": [{"name": "proxies/a.mp4", "size": 5}]})"));
    ASSERT_EQ(on("spaces", {"--add", "Berlin=" + server.url("/p"), "--use", "Berlin"}).exitCode, 0);
    EXPECT_EQ(server.count(), 0U) << "nobody is asked for a list";
    Json const answers = ask("where", {"a.mov"});
    EXPECT_TRUE(answers["canDownloadProxy"]);
    EXPECT_FALSE(answers["canDownloadOriginal"]);
}

TEST_F(ProjectCommand, AStoreThatDoesNotAnswerHoldsNobodyUp) {
    test::HttpServer server;
    test::HttpScript silent;
    silent.stall = test::HttpScript::eStall::beforeHeaders;
    server.on("/p/space.json", silent);
    ASSERT_EQ(on("import", {make("m/a.mov")}).exitCode, 0);
    server.on("/p/clips/" + ask("ls")[0]["id"].get<std::string>() + ".json", silent);
    environment["PLAYFILE_remoteQueryMs"] = "200";
    ASSERT_EQ(on("spaces", {"--add", "Berlin=" + server.url("/p"), "--use", "Berlin"}).exitCode, 0);
    EXPECT_FALSE(ask("where", {"a.mov"})["canDownloadProxy"]);
    EXPECT_TRUE(server.waitForStalls(1));
    server.release();
}

}  // namespace
}  // namespace tooltest
