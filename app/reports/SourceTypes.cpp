#include "app/reports/SourceTypes.h"

#include <vector>

#include "common/Cp1251.h"

namespace VariableLibrary {

const std::string& sourceTypeName(int sourceType)
{
    static const std::vector<std::string> names = [] {
        const char* const utf8[kSourceTypeCount] = {
            "Битовый тэг",
            "Байтовый тэг",
            "Целый тег",
            "Вещественный тэг",
            "Счётчик расхода топлива",
            "Время работы",
            "Температура охлаждения",
            "Давление масла",
            "Температура масла",
            "Температура воздуха",
            "Уровень топлива",
            "Термопара",
            "Скорость",
            "Начало движения",
            "Окончание движения",
            "Заправка",
            "Слив",
            "Стоянка",
            "Пробег",
            "Вкл/Выкл",
            "Расход на 100 км",
            "Расход в час",
            "Простой двигателя",
            "Положительное изменение данных",
            "Отрицательное изменение данных",
            "Заправщик, заправивший технику",
            "Количество полученного топлива",
            "Время заправки для техники",
            "Константа",
        };
        std::vector<std::string> list;
        for (const char* name : utf8)
            list.push_back(Common::Utf8ToCp1251(name));
        return list;
    }();
    static const std::string none;
    return sourceType >= 0 && sourceType < kSourceTypeCount ? names[sourceType] : none;
}

}  // namespace VariableLibrary
