// Asks the server for the live part of the page every 2 s and swaps it in. While the
// server or its database is away the last figures stay, dimmed, under the notice.
(function () {
  'use strict';
  var painel = document.getElementById('painel');
  var aviso = document.getElementById('aviso');

  function mostraAviso(texto) {
    aviso.textContent = texto;
    aviso.hidden = false;
    document.body.classList.add('desatualizado');
  }

  function atualiza() {
    var pedido = new XMLHttpRequest();
    pedido.open('GET', '/painel', true);
    pedido.timeout = 10000;
    pedido.onload = function () {
      if (pedido.status === 200) {
        painel.innerHTML = pedido.responseText;
        aviso.hidden = true;
        document.body.classList.remove('desatualizado');
      } else {
        mostraAviso((pedido.responseText || '').trim() || ('Erro ' + pedido.status));
      }
      setTimeout(atualiza, 2000);
    };
    pedido.onerror = pedido.ontimeout = function () {
      mostraAviso('Sem conexão com o servidor da página');
      setTimeout(atualiza, 2000);
    };
    pedido.send();
  }
  atualiza();
})();
