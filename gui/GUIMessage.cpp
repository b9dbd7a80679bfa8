#include "gui/GUIMessage.h"

GUIMessage makeGUIMessage(const std::string& sender, int type, int argc, va_list args)
{
    GUIMessage message;
    message.sender = sender;
    message.type = type;
    for (int i = 0; i < argc; ++i)
    {
        const char* arg = va_arg(args, const char*);
        message.args.emplace_back(arg != nullptr ? arg : "");
    }
    return message;
}
