// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace modalsynth::cli {

// Gives fixed Russian wording for the listed errno values, whatever the C locale. Other values
// fall back to strerror, whose language follows the locale; its text is copied into the returned
// string at once, because strerror may reuse its buffer.
std::string SystemReason(int error)
{
    switch (error) {
    case ENOENT: return "Нет такого файла или каталога";
    case EACCES: return "Отказано в доступе";
    case EPERM: return "Операция не позволена";
    case EISDIR: return "Это каталог";
    case ENOTDIR: return "Это не каталог";
    case ENOSPC: return "На устройстве не осталось свободного места";
    case EDQUOT: return "Превышена дисковая квота";
    case EFBIG: return "Файл слишком велик";
    case EROFS: return "Файловая система доступна только для чтения";
    case EEXIST: return "Файл существует";
    case ENAMETOOLONG: return "Слишком длинное имя файла";
    case ELOOP: return "Слишком много уровней символических ссылок";
    case EIO: return "Ошибка ввода/вывода";
    case EMFILE: return "Слишком много открытых файлов";
    case ENFILE: return "Слишком много открытых файлов в системе";
    case ETXTBSY: return "Текстовый файл занят";
    case EBUSY: return "Устройство или ресурс занято";
    case EXDEV: return "Неверная ссылка между устройствами";
    case EINVAL: return "Недопустимый аргумент";
    case ENXIO: return "Нет такого устройства или адреса";
    case ENODEV: return "Нет такого устройства";
    case EPIPE: return "Обрыв канала";
    case ENOMEM: return "Невозможно выделить память";
    default: return std::strerror(error);
    }
}

// Makes a path printable as UTF-8 on one line. Well-formed characters are copied whole, while
// control characters and bytes that belong to no valid sequence become \xNN. A newline in a name
// thus shows as \x0A, and a stray byte FF between a and b gives a\xFFb.
std::string ShownPath(std::string_view path)
{
    // An empty path would leave a gap in the message, so a pair of quotes stands in for it.
    if (path.empty())
        return "«»";
    std::string shown;
    auto escape = [&shown](unsigned char byte) {
        // Room for the backslash, the x, two hex digits and the terminating zero.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        shown += hex;
    };
    // The loop has no step of its own: a valid character advances by its length, a rejected byte
    // by one.
    for (std::size_t i = 0; i < path.size();) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // The length of a well-formed UTF-8 sequence that starts here, or 0.
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                                           : byte >= 0xF0 && byte <= 0xF4   ? 4
                                                                            : 0;
        // A sequence cut off by the end of the path is rejected here, before the loops below read
        // its later bytes; without this they would index past the end.
        if (length > path.size() - i)
            length = 0;
        // Each following byte must have the form 10xxxxxx. Setting length to 0 also ends this
        // loop.
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(path[i + k]) & 0xC0) != 0x80)
                length = 0;
        // The second byte narrows what the lead byte allows. For ED A0 80 the length is 3, but A0
        // is above 9F, so length becomes 0 and ED is escaped; A0 and 80 cannot start a sequence
        // either, so the result is \xED\xA0\x80.
        if (length >= 3) {
            const auto second = static_cast<unsigned char>(path[i + 1]);
            // No overlong forms, no surrogates, nothing above U+10FFFF.
            if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
                (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F))
                length = 0;
        }
        if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F))) {
            // Only this one byte is escaped, so a valid character right after a broken sequence is
            // still found and shown.
            escape(byte);
            ++i;
            continue;
        }
        shown.append(path.substr(i, length));
        i += length;
    }
    return shown;
}

}  // namespace modalsynth::cli
