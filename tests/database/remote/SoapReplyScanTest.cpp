// The attribute scan against what the runtime itself parses: replies handed
// to the client's runtime context through its receive callback, cut into
// pieces at every position, as a socket may deliver them, in every transfer
// form the runtime takes. A good reply passes however it comes; an element
// the runtime meets with more attributes than the limit is refused, wherever
// markup the runtime reads its own way puts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "RecordingPeer.h"
#include "database/remote/soap/AttributeScan.h"
#include "database/remote/soap/ServiceNamespace.h"
#include "database/remote/soap/SoapItemBudget.h"
#include "database/remote/soap/SoapLimits.h"
#include "soapServiceSoapProxy.h"

using namespace TestSupport;

namespace {

// The reply being read, and where its pieces end.
struct PiecedReply {
    const std::string* bytes = nullptr;
    const std::vector<std::size_t>* ends = nullptr;
    std::size_t at = 0;
    std::size_t piece = 0;
};
PiecedReply* reading = nullptr;

// The runtime's receive callback: at most the rest of the current piece.
std::size_t ReceivePiece(struct soap*, char* buffer, std::size_t size)
{
    PiecedReply& reply = *reading;
    while (reply.piece < reply.ends->size() && (*reply.ends)[reply.piece] <= reply.at)
        ++reply.piece;
    const std::size_t end = reply.piece < reply.ends->size() ? (*reply.ends)[reply.piece] : reply.bytes->size();
    const std::size_t count = std::min(size, end - reply.at);
    std::memcpy(buffer, reply.bytes->data() + reply.at, count);
    reply.at += count;
    return count;
}

// What one operation's reply gave: whether it was read as the good reply
// it stands for.
using Receive = std::function<bool(ServiceSoapProxy&)>;

bool DeviceSeven(ServiceSoapProxy& proxy)
{
    _vw__GetDeviceResponse response;
    return proxy.recv_GetDevice(response) == SOAP_OK && response.GetDeviceResult && response.dev &&
           response.dev->SN == 7;
}

bool OneDieselRecord(ServiceSoapProxy& proxy)
{
    _vw__GetDieselDataListResponse response;
    return proxy.recv_GetDieselDataList(response) == SOAP_OK && response.GetDieselDataListResult && response.disList &&
           response.disList->DieselData.size() == 1;
}

// The most attributes of one element the runtime has read so far: while it
// reads a start tag, the names of the tag's attributes are the visible ones
// in its list.
std::size_t mostAttributes = 0;

int CountAttributes(struct soap* context, const char*, std::size_t)
{
    std::size_t visible = 0;
    for (const struct soap_attribute* name = context->attributes; name; name = name->next)
        visible += name->visible ? 1 : 0;
    mostAttributes = std::max(mostAttributes, visible);
    return SOAP_OK;
}

// The ends of the pieces of `size` bytes sent a byte at a time.
std::vector<std::size_t> EveryByte(std::size_t size)
{
    std::vector<std::size_t> ends;
    for (std::size_t at = 1; at < size; ++at)
        ends.push_back(at);
    return ends;
}

// A client context as the SOAP back-end sets one up, reading from pieces;
// or one that decodes the UTF-8 of attribute values itself.
class PiecedClient {
public:
    enum class Values { AsTheyCome, Utf8Decoded };

    explicit PiecedClient(Values values = Values::AsTheyCome) : namespaces_(Vaultra::Soap::ServiceNamespace())
    {
        soap_set_namespaces(proxy_.soap, namespaces_.Entries());
        if (values == Values::AsTheyCome)
            soap_set_mode(proxy_.soap, SOAP_C_UTFSTRING);
        Vaultra::Soap::ApplyLimits(proxy_.soap, Vaultra::Soap::SoapLimits());
        proxy_.soap->frecv = ReceivePiece;
    }

    struct Outcome {
        bool refused;  // by the bounds on the reply
        bool read;     // as the good reply
    };

    // `hook` in place of the scan; none for the runtime alone.
    Outcome Read(const Receive& receive, const std::string& bytes, const std::vector<std::size_t>& ends,
                 int (*hook)(struct soap*, const char*, std::size_t) = Vaultra::Soap::ScanReplyText)
    {
        struct soap* context = proxy_.soap;
        PiecedReply reply{&bytes, &ends};
        reading = &reply;
        Vaultra::Soap::ItemBudget budget(context->maxoccurs);
        context->user = &budget;
        context->fpreparerecv = hook;
        Outcome outcome{};
        outcome.read = receive(proxy_);
        outcome.refused = budget.exceeded;
        context->user = nullptr;
        soap_destroy(context);
        soap_end(context);
        reading = nullptr;
        return outcome;
    }

    // What the runtime alone parses: the most attributes it reads on one
    // element, looked at before each byte it reads.
    std::size_t MostAttributes(const Receive& receive, const std::string& bytes)
    {
        mostAttributes = 0;
        Read(receive, bytes, EveryByte(bytes.size()), CountAttributes);
        return mostAttributes;
    }

private:
    ServiceSoapProxy proxy_;
    Vaultra::Soap::NamespaceTable namespaces_;
};

// Forty attribute names, each met nowhere else.
std::string Crowd()
{
    std::string crowd;
    for (int i = 0; i < 40; ++i)
        crowd += " w" + std::to_string(i);
    return crowd;
}

std::string Envelope(const std::string& body, const char* declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>")
{
    return std::string(declaration) +
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:vw=\"www.norvath.example/VerdanWebService\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// Device 7, with `inside` after its serial number.
std::string Device(const std::string& inside)
{
    return Envelope("<vw:GetDeviceResponse><vw:GetDeviceResult>true</vw:GetDeviceResult><vw:dev><vw:SN>7</vw:SN>" +
                    inside + "</vw:dev></vw:GetDeviceResponse>");
}

// One diesel record, with `inside` after its fields.
std::string Diesel(const std::string& inside)
{
    return Envelope(
        "<vw:GetDieselDataListResponse><vw:GetDieselDataListResult>true</vw:GetDieselDataListResult>"
        "<vw:disList><vw:DieselData><vw:Time>1</vw:Time><vw:Number>2</vw:Number>" +
        inside + "</vw:DieselData></vw:disList></vw:GetDieselDataListResponse>");
}

// How the reply travels: the HTTP forms the runtime reads, and bodies sent
// without any header.
enum class Transfer {
    Plain,
    Marked,  // blanks and a byte order mark before the status line
    Continued,
    Chunked,
    Compressed,
    ChunkedCompressed,
    Bare,
    BareMarked,
    BareCompressed
};
const Transfer kAllTransfers[] = {Transfer::Plain,   Transfer::Marked,     Transfer::Continued,
                                  Transfer::Chunked, Transfer::Compressed, Transfer::ChunkedCompressed,
                                  Transfer::Bare,    Transfer::BareMarked, Transfer::BareCompressed};
const Transfer kHttpTransfers[] = {Transfer::Plain,   Transfer::Marked,     Transfer::Continued,
                                   Transfer::Chunked, Transfer::Compressed, Transfer::ChunkedCompressed};

const char* Name(Transfer transfer)
{
    switch (transfer) {
    case Transfer::Plain:
        return "plain";
    case Transfer::Marked:
        return "a byte order mark before the header";
    case Transfer::Continued:
        return "after 100 Continue";
    case Transfer::Chunked:
        return "chunked";
    case Transfer::Compressed:
        return "gzip";
    case Transfer::ChunkedCompressed:
        return "gzip, chunked";
    case Transfer::Bare:
        return "no header";
    case Transfer::BareMarked:
        return "no header, a byte order mark";
    case Transfer::BareCompressed:
        return "no header, gzip";
    }
    return "";
}

struct Sent {
    std::string bytes;
    std::size_t header;  // the HTTP header's length
};

Sent Send(Transfer transfer, const std::string& body, const std::vector<std::string>& lines)
{
    std::string header = "HTTP/1.1 200 OK\r\n";
    for (const std::string& line : lines)
        header += line + "\r\n";
    header += "Content-Type: text/xml; charset=utf-8\r\nConnection: close\r\n";
    std::string content = body;
    const auto chunked = [](const std::string& whole) {
        std::string chunks;
        for (std::size_t at = 0; at < whole.size(); at += 7) {
            const std::string chunk = whole.substr(at, 7);
            chunks += std::to_string(chunk.size()) + "\r\n" + chunk + "\r\n";
        }
        return chunks + "0\r\n\r\n";
    };
    switch (transfer) {
    case Transfer::Marked:
        header = "\r\n \xEF\xBB\xBF" + header;
        break;
    case Transfer::Continued:
        header = "HTTP/1.1 100 Continue\r\n\r\n" + header;
        break;
    case Transfer::Chunked:
        header += "Transfer-Encoding: chunked\r\n";
        content = chunked(body);
        break;
    case Transfer::Compressed:
        header += "Content-Encoding: gzip\r\n";
        content = Gzip(body);
        break;
    case Transfer::ChunkedCompressed:
        header += "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n";
        content = chunked(Gzip(body));
        break;
    case Transfer::Bare:
        return {body, 0};
    case Transfer::BareMarked:
        return {"\xEF\xBB\xBF" + body, 0};
    case Transfer::BareCompressed:
        return {Gzip(body), 0};
    case Transfer::Plain:
        break;
    }
    if (transfer != Transfer::Chunked && transfer != Transfer::ChunkedCompressed)
        header += "Content-Length: " + std::to_string(content.size()) + "\r\n";
    header += "\r\n";
    return {header + content, header.size()};
}

// The ways a reply is cut: whole, a byte at a time, and in two at every
// position where the body may begin or is read as it is sent (past the
// header of a chunked or compressed body, only its first bytes); and, where
// the header matters, in three at every two positions in and just after it.
std::vector<std::vector<std::size_t>> Cuts(const Sent& sent, Transfer transfer, bool headerMatters)
{
    const std::size_t size = sent.bytes.size();
    std::vector<std::vector<std::size_t>> cuts = {{}, EveryByte(size)};
    const bool asSent = transfer == Transfer::Plain || transfer == Transfer::Bare;
    for (std::size_t at = 1; at < (asSent ? size : std::min(size, sent.header + 64)); ++at)
        cuts.push_back({at});
    if (headerMatters && transfer == Transfer::Plain) {
        const std::size_t last = std::min(size - 1, sent.header + 8);
        for (std::size_t first = 1; first < last; ++first)
            for (std::size_t second = first + 1; second <= last; ++second)
                cuts.push_back({first, second});
    }
    return cuts;
}

std::string Describe(const std::vector<std::size_t>& ends)
{
    if (ends.empty())
        return "one piece";
    if (ends.size() > 2)
        return "a byte at a time";
    std::string text = "pieces ending at";
    for (std::size_t end : ends)
        text += " " + std::to_string(end);
    return text;
}

struct Reply {
    const char* name;
    std::string body;
    Receive receive = DeviceSeven;
    std::vector<std::string> headerLines = {};
};

// Header lines need an HTTP header.
std::vector<Transfer> TransfersOf(const Reply& reply)
{
    if (reply.headerLines.empty())
        return {std::begin(kAllTransfers), std::end(kAllTransfers)};
    return {std::begin(kHttpTransfers), std::end(kHttpTransfers)};
}

// The first way of cutting the reply, sent so, that the scan does not
// refuse as `refused` says, or after which a good reply is not read; empty
// when there is none.
std::string FirstMiss(PiecedClient& client, const Reply& reply, Transfer transfer, bool refused)
{
    const Sent sent = Send(transfer, reply.body, reply.headerLines);
    for (const auto& ends : Cuts(sent, transfer, !reply.headerLines.empty())) {
        const PiecedClient::Outcome outcome = client.Read(reply.receive, sent.bytes, ends);
        if (outcome.refused != refused || (!refused && !outcome.read))
            return Describe(ends) + (outcome.refused ? ": refused" : outcome.read ? ": passed" : ": not read");
    }
    return "";
}

const std::string kCrowdedTag = "<x" + Crowd() + ">";

// Markup that the runtime reads its own way, in any order, and now and then
// forty attribute names, on a tag of their own or not: what the runtime
// makes of it, the scan must not make less of.
std::string MarkupJumble(std::mt19937& random)
{
    const char* const pieces[] = {"<!--",
                                  "-->",
                                  "--",
                                  "-- >",
                                  "-",
                                  ">",
                                  "<?",
                                  "?>",
                                  "?",
                                  "?x>",
                                  "<!",
                                  "<! x",
                                  "<![",
                                  "[",
                                  "]]>",
                                  "]]",
                                  "]",
                                  "<![CDATA[",
                                  "<vw:Aside",
                                  "<vw:Aside>",
                                  "</vw:Aside>",
                                  "<y",
                                  "<y>",
                                  "</y>",
                                  "</vw:dev>",
                                  "</vw:Name>",
                                  "<vw:Name>",
                                  "/>",
                                  "/",
                                  "a=",
                                  "=",
                                  "\"",
                                  "'",
                                  "=\"",
                                  "v",
                                  "&",
                                  "&amp;",
                                  ";",
                                  "\xE0\x80",
                                  "\xEF\xBB",
                                  "\xC3\xA9",
                                  "\xF0\x80",
                                  " ",
                                  "\t",
                                  "<",
                                  "</",
                                  "<%",
                                  "<vw:Extra",
                                  "<vw:Extra>",
                                  "</vw:Extra>",
                                  "<vw:Extra/>",
                                  "\"/>",
                                  " a=v>",
                                  " a=v/",
                                  "=\"<",
                                  "&\">12345\"",
                                  "<![x[",
                                  "<!DOCTYPE x [",
                                  "<?a?b>",
                                  "</vw:Extra></vw:Extra>",
                                  "</vw:Aside></vw:Aside>",
                                  "\x0b",
                                  "<!-- -- <",
                                  "<vw:Extra a=v/ b>>",
                                  "<vw:Aside/=\"",
                                  "]]]>",
                                  "--->",
                                  "<?>",
                                  "</ ",
                                  "< /",
                                  "< !--",
                                  "a='"};
    std::string jumble;
    const int count = 3 + static_cast<int>(random() % 25);
    for (int i = 0, crowds = 0; i < count; ++i) {
        if (random() % 6 != 0) {
            jumble += pieces[random() % (sizeof pieces / sizeof *pieces)];
            continue;
        }
        const bool tag = random() % 2;
        jumble += tag ? "<vw:More" : "";
        for (int n = 0; n < 40; ++n)
            jumble += " c" + std::to_string(crowds) + "n" + std::to_string(n);
        jumble += tag && random() % 2 ? "/>" : "";
        ++crowds;
    }
    return jumble;
}

// Words of text or of a value, with what XML allows in them.
std::string Words(std::mt19937& random, const std::string& left)
{
    const char* const words[] = {"w",
                                 "a-b",
                                 "x/y",
                                 "p>q",
                                 "&amp;",
                                 "&lt;z a b&gt;",
                                 "&#x4E2D;",
                                 "\xD0\x94\xD0\xB8",
                                 "\xE4\xB8\xAD",
                                 "'",
                                 "\"",
                                 "?",
                                 "]",
                                 "-",
                                 "!",
                                 "=",
                                 "%",
                                 "\t",
                                 "\r\n",
                                 "&quot;"};
    std::string text;
    for (int n = static_cast<int>(random() % 50); n > 0; --n) {
        const std::string word = words[random() % (sizeof words / sizeof *words)];
        if (word.find_first_of(left) == std::string::npos)
            text += word + (random() % 2 ? " " : "");
    }
    return text;
}

// Well-formed XML: elements the client does not know, their attributes
// holding many words, text with entities and UTF-8, comments, instructions
// and CDATA holding a crowded tag.
std::string WellFormed(std::mt19937& random, int depth = 0)
{
    std::string xml;
    for (int n = static_cast<int>(random() % 6); n > 0; --n) {
        switch (random() % 6) {
        case 0:
            xml += "<!--" + Words(random, "-") + kCrowdedTag + "-->";
            break;
        case 1:
            xml += "<?pi " + Words(random, "?<>") + kCrowdedTag + "?>";
            break;
        case 2:
            xml += "<![CDATA[" + Words(random, "]") + kCrowdedTag + "]]>";
            break;
        case 3:
        case 4:
            if (depth < 4) {
                const std::string name = "vw:E" + std::to_string(random() % 5);
                xml += "<" + name;
                for (int a = static_cast<int>(random() % 5); a > 0; --a)
                    xml += " a" + std::to_string(a) +
                           (random() % 2 ? "=\"" + Words(random, "<\"") + "\"" : "='" + Words(random, "<'") + "'");
                xml += random() % 3 == 0 ? "/>" : ">" + WellFormed(random, depth + 1) + "</" + name + ">";
            }
            break;
        default:
            xml += Words(random, "<>");
            break;
        }
    }
    return xml;
}

// The runtime alone reads forty attributes on one element; with the scan
// the reply is refused however it comes.
void ExpectRefusedHoweverSent(PiecedClient& client, const Reply& reply)
{
    SCOPED_TRACE(reply.name);
    EXPECT_GE(client.MostAttributes(reply.receive, Send(Transfer::Plain, reply.body, reply.headerLines).bytes), 40u);
    for (Transfer transfer : TransfersOf(reply))
        EXPECT_EQ(FirstMiss(client, reply, transfer, true), "") << Name(transfer);
}

}  // namespace

// The body begins where the runtime's header parser ends the header,
// whatever pieces the header comes in: markup in a header line is no markup
// of the body, a good reply passes, a crowded one is refused.
TEST(SoapReplyScanTest, TheBodyBeginsWhereTheRuntimeEndsTheHeader)
{
    const std::string more = "<vw:More" + Crowd() + "/>";
    struct Case {
        Reply reply;
        bool refused;
    };
    const Case cases[] = {
        {{"a header line holding a crowded tag", Device(""), DeviceSeven, {"X-Note: " + kCrowdedTag}}, false},
        {{"header lines opening markup",
          Device(""),
          DeviceSeven,
          {"X-Note: <!--", "X-Other: \"<![CDATA[ <?x", "X-Last: <y a='"}},
         false},
        {{"a crowd after a header line opening a comment", Device(more), DeviceSeven, {"X-Note: <!--"}}, true},
    };
    PiecedClient client;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reply.name);
        for (Transfer transfer : TransfersOf(test.reply))
            EXPECT_EQ(FirstMiss(client, test.reply, transfer, test.refused), "") << Name(transfer);
    }
}

// Good replies, whatever the runtime passes over in them: comments,
// instructions and "<!...>" markup ended where the runtime ends them, CDATA,
// entities, UTF-8 and ISO-8859-1 text, a crowd that is only text to the
// runtime.
TEST(SoapReplyScanTest, GoodRepliesPassHoweverTheyArePartedAndSent)
{
    const Reply replies[] = {
        {"a crowd in a comment, an instruction, a value and CDATA",
         Device("<!-- " + kCrowdedTag + " -- --><?pi " + kCrowdedTag + " ?><vw:Aside note='" + kCrowdedTag +
                "' other=\"&lt;x w0 w1&gt;\"><![CDATA[" + kCrowdedTag + "]]></vw:Aside>")},
        {"markup ended where the runtime ends it",
         Device("<!-- a -- ><?pi a?b?><! x <y> ><vw:Name><![x[a]]]></vw:Name><vw:BaudRate>9600</vw:BaudRate>"
                "<vw:Notes><![CDATA[ </b> <c>]]></vw:Notes>")},
        {"a document type with an internal subset", "<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope [ <!ENTITY e \"" +
                                                        kCrowdedTag + "\"> ]>" +
                                                        Device("").substr(Device("").find("<soap:Envelope"))},
        {"entities and UTF-8 text",
         Device("<vw:Name>\xD0\x94\xD0\xB8\xD0\xB7\xD0\xB5\xD0\xBB\xD1\x8C &amp; &#x4E2D;&#0000000038;"
                "\xE4\xB8\xAD</vw:Name><vw:Notes a=\"&quot;&#39;\" b='&gt;'>x</vw:Notes>")},
        {"ISO-8859-1 text",
         Envelope("<vw:GetDeviceResponse><vw:GetDeviceResult>true</vw:GetDeviceResult><vw:dev><vw:SN>7</vw:SN>"
                  "<vw:Name>\xE0\xBB</vw:Name><vw:Notes>\xF0\xA0\xE9</vw:Notes></vw:dev></vw:GetDeviceResponse>",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")},
        {"literal content in a diesel record",
         Diesel("<vw:Extra a=\"1\"><!-- </c> --><b><![CDATA[</d>]]></b></vw:Extra>"), OneDieselRecord},
    };
    PiecedClient client;
    for (const Reply& reply : replies) {
        SCOPED_TRACE(reply.name);
        for (Transfer transfer : TransfersOf(reply))
            EXPECT_EQ(FirstMiss(client, reply, transfer, false), "") << Name(transfer);
    }
}

// An element with more attributes than the limit, hidden from a scan that
// reads otherwise than the runtime: by markup the runtime ends before a scan
// of XML would, by what the runtime's start-tag parser holds back or
// swallows, by an end tag the runtime finds where it passes over an element,
// reads a string's UTF-8 or literal XML, by a start tag that ends literal
// XML, by the character the UTF-8 decoder makes of a value's first bytes.
TEST(SoapReplyScanTest, CrowdedElementsAreRefusedWhereverTheRuntimeMeetsThem)
{
    const std::string crowd = Crowd();
    const std::string more = "<vw:More" + crowd + "/>";
    const Reply replies[] = {
        {"as it is", Device(more)},
        {"after a comment ended by '-- >'", Device("<!-- -- >" + more + "<!-- -->")},
        {"after an instruction ended by '?b>'", Device("<?a?b>" + more + "<?c?>")},
        {"after '<!' markup with nested brackets", Device("<! <> <!-- >>" + more + " -->")},
        {"after CDATA opened by '<![x['", Device("<vw:Name><![x[ > <!-- ]]></vw:Name>" + more + " -->")},
        {"in a value after a value without quotes ends at '>'", Device("<vw:More a=v> b=\"" + crowd + "q\"/>")},
        {"in a value after a value without quotes ends at '/'", Device("<vw:More a=v/ b=\"" + crowd + "q\"/>")},
        {"after an entity takes the closing quote", Device("<vw:More a=\"&\">12345\"" + crowd + "/>")},
        {"after '/' in a tag passes over the '='", Device("<vw:Aside/=\" </vw:dev>" + more + " \"/>")},
        {"after an end tag in a passed-over element's value",
         Device("<vw:Aside><y a=\"</vw:Aside></vw:Aside>" + more + "\"/></vw:Aside>")},
        {"after a comment opened in a passed-over element's tag",
         Device("<vw:Aside><y <!-- a=\" -- ></vw:Aside></vw:Aside>" + more + " --> \"/></vw:Aside>")},
        {"after a string's UTF-8 lead byte takes a '<'",
         Device("<vw:Name>\xE0\x80<!-- </vw:Name>" + more + " --></vw:Name>")},
        {"after a byte order mark at an element's place takes a '<'", Device("\xEF\xBB<!-- </vw:dev>" + more + " -->")},
        {"after literal content ends before a comment ended by '-->'", Diesel("<vw:Extra/><!-- -- < -->" + more),
         OneDieselRecord},
        {"after literal content ends before an '&' that is no entity to it", Diesel("<vw:Extra/>&" + more),
         OneDieselRecord},
        {"after literal content ends at a '/' held back from its tag", Diesel("<vw:Extra a=v/ b>><!-- -- < -->" + more),
         OneDieselRecord},
        // The first byte of a value goes through the UTF-8 decoder: the bytes
        // it takes after a lead byte are not read as themselves, and the
        // character it makes of them is read as a byte there would be.
        {"after a value's lead byte takes the blank before a '>'", Device("<vw:More a=\xE0\x80 >" + crowd + "/>")},
        {"after a value's lead bytes decode to a blank before its quote",
         Device("<vw:More a=\xC0\x80' /x'" + crowd + "/>")},
        {"after a value's lead bytes decode to a blank, taking a blank",
         Device("<vw:More a=\xF0\x80\x80 ' /x'" + crowd + "/>")},
        {"in a value after a value's lead bytes decode to a '/'",
         Device("<vw:More a=\xE0\x80o b=\"" + crowd + "q\"/>")},
    };
    PiecedClient client;
    for (const Reply& reply : replies)
        ExpectRefusedHoweverSent(client, reply);
}

// A context that decodes the UTF-8 of attribute values itself takes the
// bytes after a lead byte in any value, and ends a value without quotes
// where they decode to a blank or a '/'.
TEST(SoapReplyScanTest, CrowdedElementsAreRefusedWhereTheRuntimeDecodesValues)
{
    const std::string crowd = Crowd();
    const Reply replies[] = {
        {"after a lead byte takes a value's closing quote", Device("<vw:More a=\"\xE0\x80\" b=\"" + crowd + "\"/>")},
        {"in a value after a value's lead bytes decode to a '/'",
         Device("<vw:More a=x\xE0\x80o b=\"" + crowd + "q\"/>")},
    };
    PiecedClient client(PiecedClient::Values::Utf8Decoded);
    for (const Reply& reply : replies)
        ExpectRefusedHoweverSent(client, reply);
}

// Only what the runtime parses as XML is scanned: the body of an HTTP error
// it keeps raw is not; a reply with attachments, which no message of the
// service has, is refused, however it comes.
TEST(SoapReplyScanTest, OnlyTheXmlTheRuntimeParsesIsScanned)
{
    PiecedClient client;
    const std::string crowded = "<html><body" + Crowd() + "></body></html>";
    const std::string notFound =
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(crowded.size()) +
        "\r\n\r\n" + crowded;
    const PiecedClient::Outcome error = client.Read(DeviceSeven, notFound, {});
    EXPECT_FALSE(error.read);
    EXPECT_FALSE(error.refused);

    const std::string part =
        "--part\r\nContent-Type: text/xml\r\nContent-ID: <envelope>\r\n\r\n" + Device("") + "\r\n--part--\r\n";
    const std::string multipart =
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/related; boundary=\"part\"; type=\"text/xml\"; "
        "start=\"<envelope>\"\r\nContent-Length: " +
        std::to_string(part.size()) + "\r\n\r\n" + part;
    for (const std::string& reply : {multipart, part}) {
        EXPECT_TRUE(client.Read(DeviceSeven, reply, {}, nullptr).read) << reply;
        for (const auto& ends : {std::vector<std::size_t>{}, EveryByte(reply.size())}) {
            SCOPED_TRACE(Describe(ends));
            EXPECT_TRUE(client.Read(DeviceSeven, reply, ends).refused) << reply;
        }
    }
}

// Replies made at random, always the same ones: whenever the runtime alone
// reads more attributes on one element than the limit, the scan refuses the
// reply, whole or a byte at a time; and well-formed replies, crowded tags in
// their comments, instructions and CDATA, pass.
TEST(SoapReplyScanTest, RandomRepliesAgainstWhatTheRuntimeReads)
{
    std::mt19937 random(51);
    PiecedClient client;
    for (int round = 0; round < 1500; ++round) {
        const bool diesel = random() % 3 == 0;
        const Receive receive = diesel ? Receive(OneDieselRecord) : Receive(DeviceSeven);
        const std::string jumble = diesel ? Diesel(MarkupJumble(random)) : Device(MarkupJumble(random));
        Vaultra::Soap::AttributeScan whole, bytes;
        bool bytesRead = true;
        for (char c : jumble)
            bytesRead = bytes.Feed(&c, 1) && bytesRead;
        const bool refused = client.Read(receive, jumble, {}).refused;
        EXPECT_EQ(whole.Feed(jumble.data(), jumble.size()), bytesRead) << jumble;
        if (client.MostAttributes(receive, jumble) > Vaultra::Soap::kMaxAttributesPerElement) {
            EXPECT_TRUE(refused) << jumble;
        }

        const std::string good = random() % 2 ? Diesel(WellFormed(random)) : Device(WellFormed(random));
        EXPECT_FALSE(client.Read(receive, good, {}).refused) << good;
    }
}
