// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/system_reason.h"

#include "params/escaped_text.h"

#include <cerrno>
#include <cstring>

namespace modalsynth {

// Maps common errno values to fixed Russian phrases and leaves the rest to the C library. The
// value comes in as an argument and errno itself is not read, so a caller can save it first and do
// other work before asking for the text.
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
    // EMFILE is the limit of this process, ENFILE below the limit of the whole system, hence the
    // two wordings.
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
    // The returned string copies the text at once, before a later strerror call can overwrite it.
    default: return std::strerror(error);
    }
}

}  // namespace modalsynth
