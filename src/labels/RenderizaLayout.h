#pragma once

#include "labels/ParametrosEtiqueta.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace labels {

// The header of a layout of KALDO_VEN.LAYOUT_EXP as rendering reads it.
struct CabecalhoLayout {
    double id = 0;
    QString idTexto;    // the id asked for, in messages
    QString idLayout;   // ID_LAYOUT_EXP as the header gives it
    QString descricao;
    QString sql;
    bool ativo = false;
    bool modelo = false;  // NOVO_LAYOUT 1: a ZPL template per resolution
};

// The header of layout id on the database; none when there is no such layout.
std::optional<CabecalhoLayout> LeCabecalhoLayout(const QString& databaseName, double id);

// "Verifique a existência do Layout Informado(<id>)!"
QString mensagemLayoutInexistente(const QString& idTexto);
// "O Layout Informado(<id>) encontra-se inativo! Por favor, verifique!"
QString mensagemLayoutInativo(const QString& idTexto);
// The operator's text for a field layout that could not be rendered, with the error.
QString mensagemErroCampos(const CabecalhoLayout& cab, const QString& erro);
// The operator's text of an exception of rendering or output.
QString textoErroLayout(const std::exception& e);

// A field layout rendered for one label request: the database formats every field.
struct CamposRenderizados {
    bool unicode = false;  // a "U" field: the label goes out as one text, not a file
    QStringList linhas;    // without "U" fields: the label file's lines
    QString texto;         // with "U" fields: the label text
};

// Renders the field layout for the parameters (no file, no output, nothing recorded).
// Raises LayoutSemDados when the data statement finds no row or the label would print
// nothing, db::DbError and
// ErroLayout when the layout cannot be rendered.
CamposRenderizados RenderizaCampos(const QString& databaseName, const CabecalhoLayout& cab, ParametrosLayout& parametros);

// What a network printer, a device or a file port gets for a rendered label file
// (its lines in the 8-bit code page joined with nothing between them, then CR LF),
// and for a label text (UTF-8, then CR LF). Empty when nothing would be sent.
QByteArray bytesDasLinhas(const QStringList& linhas);
QByteArray bytesDoTexto(const QString& texto);

}  // namespace labels
