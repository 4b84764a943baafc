// The two bulletin boards behind "zelbbs.php": lists, searches, posts with pictures and deletion by the poster.
#include <ctime>

#include "forms.h"
#include "server.h"

namespace zvs {

namespace {

constexpr std::size_t kMaxTitle = 200;
constexpr std::size_t kMaxPoster = 64;
constexpr std::size_t kMaxBodyLine = 400;
constexpr std::size_t kMaxBodyLines = 7;
constexpr std::size_t kMaxRequestFile = 16 * 1024;
constexpr int kListed = 100;    // articles in a list
constexpr int kSearched = 1000; // newest articles a search looks through

const char* kBadRequest = "リクエストが正しくありません。\r\n";

std::string PostingTime(std::int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &tm);
    return text;
}

// The picture's kind from its first bytes; nothing for anything the game cannot show.
std::optional<std::string> ImageExtension(const std::string& data) {
    auto starts = [&data](std::string_view magic) { return data.compare(0, magic.size(), magic) == 0; };
    if (starts("\x89PNG\r\n\x1a\n")) return "png";
    if (starts("\xff\xd8\xff")) return "jpg";
    if (starts("BM")) return "bmp";
    if (starts("GIF8")) return "gif";
    return std::nullopt;
}

// A body line that would read as the start of a list entry breaks the list for everyone.
bool IsBodyLine(const std::string& line) {
    if (!IsShownText(line, kMaxBodyLine, true)) return false;
    for (const char* marker : {"@Title,", "@User,", "@cnt,"})
        if (line.rfind(marker, 0) == 0) return false;
    return true;
}

bool Contains(const std::string& text, const std::string& term) {
    return term.empty() || text.find(term) != std::string::npos;
}

}  // namespace

std::string FormatBoardList(const std::vector<Article>& articles) {
    std::string out;
    for (const Article& a : articles) {
        std::vector<std::string> body = a.body;
        if (body.empty()) body.emplace_back();
        bool image = a.board == Board::Image;
        out += "@Title," + a.posted_text + "," + (image ? a.image_name : std::string("-")) + "," +
               std::to_string(a.id) + "," + a.title + "\r\n";
        out += "@User," + a.poster + "\r\n";
        out += "@cnt," + std::to_string(body.size() - 1) + (image ? "," + a.image_name : std::string()) + "\r\n";
        for (const std::string& line : body) out += line + "\r\n";
    }
    return out;
}

Reply GameServer::Boards(const Request& r) {
    if (r.content_type.rfind("multipart/form-data", 0) == 0) return BoardUpload(r);
    auto form = ParseForm(r.body);
    if (!form) return Text(400, kBadRequest);
    auto mode = SmallNumber((*form)["mode"], 1, 3);
    if (!mode || *mode == 2) return Text(400, kBadRequest);
    return BoardList(*mode);
}

Reply GameServer::BoardList(int board_mode) {
    Board board = board_mode == 3 ? Board::Image : Board::Text;
    Reply reply = Text(200, FormatBoardList(storage_.ListArticles(board, kListed)));
    reply.file_size = true;
    return reply;
}

// The upload carries the request file as "upfile2" and, for a picture post, the picture as "upfile".
Reply GameServer::BoardUpload(const Request& r) {
    auto boundary = MultipartBoundary(r.content_type);
    if (!boundary) return Text(400, kBadRequest);
    auto parts = ParseMultipart(r.body, *boundary);
    if (!parts) return Text(400, kBadRequest);
    const MultipartPart *request = nullptr, *image = nullptr, *data = nullptr;
    for (const MultipartPart& part : *parts) {
        if (part.name == "upfile2" && !request) request = &part;
        if (part.name == "upfile" && !image) image = &part;
        if (part.name == "data" && !data) data = &part;
    }
    if (!request || request->content.size() > kMaxRequestFile) return Text(400, kBadRequest);
    // The request file is in the game's own text; the boards keep UTF-8.
    const std::optional<std::string> text = Cp932ToUtf8(request->content);
    if (!text || !IsUtf8(*text)) return Text(400, kBadRequest);
    std::vector<std::string> lines = SplitLines(*text);
    if (lines.empty()) return Text(400, kBadRequest);
    auto kind = SmallNumber(lines[0], 0, 101);
    if (!kind) return Text(400, kBadRequest);
    switch (*kind) {
        case 0: return BoardPost(lines, std::string(), r.peer);
        case 2:
            if (!image || image->content.empty()) return Text(400, kBadRequest);
            return BoardPost(lines, image->content, r.peer);
        case 5: {
            // The one-file upload ends its last text field with the CR LF that precedes the closing line.
            std::string board = data ? data->content : std::string();
            if (board.size() >= 2 && board.compare(board.size() - 2, 2, "\r\n") == 0) board.resize(board.size() - 2);
            return BoardDelete(lines, board, r.peer);
        }
        case 100:
        case 101: return BoardSearch(lines, *kind);
        default: return Text(400, kBadRequest);
    }
}

Reply GameServer::BoardPost(const std::vector<std::string>& lines, const std::string& image,
                            const std::string& peer) {
    if (lines.size() < 4 || lines.size() > 3 + kMaxBodyLines + 1) return Text(400, kBadRequest);
    Article a;
    a.board = image.empty() ? Board::Text : Board::Image;
    a.title = lines[1];
    a.poster = lines[2];
    a.body.assign(lines.begin() + 3, lines.end());
    // The request file may end with a line end: its last, empty line is no body line.
    if (a.body.size() > 1 && a.body.back().empty()) a.body.pop_back();
    if (a.body.size() > kMaxBodyLines || !IsShownText(a.title, kMaxTitle, false) ||
        !IsShownText(a.poster, kMaxPoster, false))
        return Text(400, kBadRequest);
    for (const std::string& line : a.body)
        if (!IsBodyLine(line)) return Text(400, kBadRequest);
    std::string stored_image;
    if (!image.empty()) {
        auto extension = ImageExtension(image);
        if (!extension || image.size() > options_.max_image) return Text(400, "画像が正しくありません。\r\n");
        a.image_name = RandomName() + "." + *extension;
        stored_image = image;
    }
    if (!SignedIn(a.poster, peer)) return Text(403, "ログインしていないと|利用が出来ません。\r\n");
    a.posted_text = PostingTime(Now());
    a.poster_address = peer;
    storage_.AddArticle(a, stored_image);
    return Text(200, "zelBBS OK\r\n");
}

// Only the article's poster, logged in from the address asking, may delete it.
Reply GameServer::BoardDelete(const std::vector<std::string>& lines, const std::string& board_name,
                              const std::string& peer) {
    if (lines.size() < 4 || (board_name != "BBS" && board_name != "ImgBBS")) return Text(400, kBadRequest);
    const std::string& poster = lines[2];
    auto number = SmallNumber(lines[3], 1, 999999999);
    if (!number || !IsShownText(poster, kMaxPoster, false)) return Text(400, kBadRequest);
    Board board = board_name == "ImgBBS" ? Board::Image : Board::Text;
    auto article = storage_.FindArticle(board, *number);
    if (!article) return Text(404, "記事がありません。\r\n");
    if (article->poster != poster || !SignedIn(poster, peer)) return Text(403, "この記事は削除出来ません。\r\n");
    storage_.DeleteArticle(board, *number);
    return Text(200, "zelBBS OK\r\n");
}

// Every filled term must match: the title and body terms anywhere in the text, the poster term in the ID.
Reply GameServer::BoardSearch(const std::vector<std::string>& lines, int kind) {
    std::string title = lines.size() > 1 ? lines[1] : "", poster = lines.size() > 2 ? lines[2] : "";
    std::string body = lines.size() > 3 ? lines[3] : "";
    if (!IsShownText(title, kMaxTitle, true) || !IsShownText(poster, kMaxPoster, true) ||
        !IsShownText(body, kMaxBodyLine, true) || (title.empty() && poster.empty() && body.empty()))
        return Text(400, kBadRequest);
    Board board = kind == 101 ? Board::Image : Board::Text;
    std::vector<Article> found;
    for (Article& a : storage_.ListArticles(board, kSearched)) {
        bool body_matches = body.empty();
        for (const std::string& line : a.body) body_matches = body_matches || Contains(line, body);
        if (Contains(a.title, title) && Contains(a.poster, poster) && body_matches) found.push_back(std::move(a));
        if (found.size() >= static_cast<std::size_t>(kListed)) break;
    }
    Reply reply = Text(200, FormatBoardList(found));
    reply.file_size = true;
    return reply;
}

Reply GameServer::BoardImage(const Request& r) {
    auto data = storage_.Image(r.match);
    if (!data) return Text(404, "Not Found\r\n");
    Reply reply = Text(200, std::move(*data));
    std::string extension = r.match.substr(r.match.rfind('.') + 1);
    reply.content_type = extension == "jpg" ? "image/jpeg" : "image/" + extension;
    return reply;
}

}  // namespace zvs
